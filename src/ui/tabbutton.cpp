/*
 * Gives tab buttons their own accessibility interface. The constructor installs a factory that
 * returns an AccessibleTabButton for any TabButton. That interface reports the page-tab role and a
 * name without mnemonic markers. Its selected state follows the button's check, and its press and
 * toggle actions click the button.
 */
#include "tabbutton.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// A caption's "&" marks the shortcut letter, "&&" stands for the character itself.
QString withoutMnemonic(const QString &caption) {
    // Each '&' is dropped and the character after it is kept, so "&Save" gives "Save" and "A && B"
    // gives "A & B"; a trailing lone '&' is dropped.
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 == caption.size())
                break;
            ++i;
        }
        out += caption.at(i);
    }
    return out;
}

class AccessibleTabButton final : public QAccessibleWidget {
public:
    explicit AccessibleTabButton(TabButton *button)
        : QAccessibleWidget(button, QAccessible::PageTab) {}

    QString text(QAccessible::Text t) const override {
        // An explicit accessible name wins; only without one is the caption used, with its markers
        // removed.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return withoutMnemonic(button()->text());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = button()->isChecked();
        return s;
    }

    QStringList actionNames() const override {
        QStringList names;
        // A disabled button offers no press action.
        if (widget()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override {
        if (action == pressAction() || action == toggleAction()) {
            // click() rather than a bare check change, so the button's click handling shows the
            // tab; on a disabled button the action does nothing.
            if (widget()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    TabButton *button() const { return static_cast<TabButton *>(widget()); }
};

QAccessibleInterface *tabButtonInterface(const QString &, QObject *object) {
    if (auto *button = qobject_cast<TabButton *>(object))
        return new AccessibleTabButton(button);
    // Returning null for any other object leaves it to other factories or Qt's defaults.
    return nullptr;
}

} // namespace

TabButton::TabButton(const QString &objectName, const QString &caption, QWidget *parent)
    : ActionButton(objectName, caption, parent) {
    setCheckable(true);
    // Installing the same factory again is a no-op.
    QAccessible::installFactory(tabButtonInterface);
}
