#include "settingsdelegate.h"

#include "settingsgridmodel.h"

#include "settings/catalogue.h"
#include "settings/valuerules.h"
#include "util/dialogs.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr char kRowProperty[] = "settingsRow";
// Set on a choice list once the administrator has taken a choice from it.
constexpr char kPickedProperty[] = "settingsPicked";

int editorRow(const QObject *editor) {
    return editor->property(kRowProperty).toInt();
}

} // namespace

SettingsDelegate::SettingsDelegate(SettingsGridModel &model, Dialogs *dialogs, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_dialogs(dialogs) {}

QWidget *SettingsDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const {
    const Settings::SettingEntry *e = Settings::entry(m_model.page(), index.row());
    if (!e || index.column() != SettingsGridModel::Value)
        return nullptr;
    emit editStarted(index.row());
    QWidget *editor = nullptr;
    const QStringList choices = Settings::editorChoices(*e);
    if (!choices.isEmpty()) {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("settingsChoice"));
        combo->addItems(choices);
        // A choice taken from the list ends the edit at once.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            combo->setProperty(kPickedProperty, true);
            auto *self = const_cast<SettingsDelegate *>(this);
            emit self->commitData(combo);
            emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
        });
        editor = combo;
    } else {
        auto *line = new QLineEdit(parent);
        line->setObjectName(QStringLiteral("settingsEntry"));
        line->setFrame(false);
        line->setAlignment(Qt::AlignHCenter);
        editor = line;
    }
    editor->setProperty(kRowProperty, index.row());
    Q_UNUSED(option);
    return editor;
}

void SettingsDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    const QString text = m_model.cellText(index.row());
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // A value the list does not hold (a bandwidth of 10 reads "80 Kbps") is shown as
        // it is, with no choice preselected: the editor must not stand for a choice the
        // administrator never made.
        combo->setPlaceholderText(text);
        combo->setCurrentIndex(combo->findText(text));
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setText(text);
        line->selectAll();
    }
}

void SettingsDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const {
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // The list closes without a choice too (a click elsewhere, the focus leaving):
        // only a choice actually taken changes the cell.
        if (combo->property(kPickedProperty).toBool() && combo->currentIndex() >= 0)
            model->setData(index, combo->currentText());
    } else if (auto *line = qobject_cast<QLineEdit *>(editor))
        model->setData(index, line->text());
}

bool SettingsDelegate::eventFilter(QObject *object, QEvent *event) {
    auto *editor = qobject_cast<QWidget *>(object);
    if (!editor)
        return QStyledItemDelegate::eventFilter(object, event);
    const int row = editorRow(editor);
    if (qobject_cast<QComboBox *>(editor)) {
        // The value is chosen from the list: typed letters do not pick one.
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (!key->text().isEmpty() && key->text().at(0).isPrint())
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
    if (!qobject_cast<QLineEdit *>(editor))
        return QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        return lineEditorKey(editor, row, key->key(), key->text());
    }
    if (event->type() == QEvent::FocusOut) {
        // The range message takes the focus while the editor stays open.
        if (m_showingMessage)
            return false;
        // Focus leaving cannot keep the editor open: a text that would be refused is
        // dropped instead of being taken.
        const QString text = static_cast<QLineEdit *>(editor)->text();
        if (Settings::validateEntry(m_model.page(), row, text, false).verdict !=
            Settings::EntryCheck::Accept) {
            emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            return false;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool SettingsDelegate::lineEditorKey(QWidget *editor, int row, int key, const QString &text) {
    switch (key) {
    case Qt::Key_Escape:
        if (const std::optional<QString> na = Settings::escapeText(m_model.page(), row))
            m_model.setCellText(row, *na);
        emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (commitIfValid(editor, row, true) && row + 1 < m_model.rowCount())
            emit advanceRequested(row);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        commitIfValid(editor, row, true);
        return true;
    case Qt::Key_Backspace:
        return false;
    default:
        break;
    }
    // Keys that type nothing (the arrows, Home, End) move within the text; of the
    // characters only digits are taken.
    if (text.isEmpty())
        return false;
    return Settings::editorKey(text.at(0).unicode()) != Settings::EditorKey::Accept;
}

bool SettingsDelegate::commitIfValid(QWidget *editor, int row, bool tellUser) {
    const QString text = static_cast<QLineEdit *>(editor)->text();
    const Settings::EntryCheck check = Settings::validateEntry(m_model.page(), row, text, false);
    if (check.verdict == Settings::EntryCheck::Accept) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        return true;
    }
    if (tellUser && check.verdict == Settings::EntryCheck::OutOfRange && m_dialogs) {
        m_showingMessage = true;
        m_dialogs->messageBox(check.message, QString::fromLatin1(Settings::kInvalidEntryTitle),
                              Dialogs::Icon::None, Dialogs::Buttons::Ok);
        m_showingMessage = false;
        editor->setFocus();
    }
    return false;
}
