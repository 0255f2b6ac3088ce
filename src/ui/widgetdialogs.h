#pragma once

#include "util/dialogs.h"

#include <QPointer>
#include <QWidget>

// The dialogs seam with real message boxes and input boxes, centred on the window.
class WidgetDialogs final : public Dialogs {
public:
    explicit WidgetDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParentWidget(QWidget *parent) { m_parent = parent; }

    Answer messageBox(const QString &text, const QString &title, Icon icon,
                      Buttons buttons = Buttons::Ok) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText = {}) override;
    void beep() override;

private:
    QPointer<QWidget> m_parent;
};
