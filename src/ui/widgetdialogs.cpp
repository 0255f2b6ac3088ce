/*
 * Maps the program's dialog calls onto QMessageBox and QInputDialog. It translates the icon and
 * the button choice into Qt's terms and the result back into an Answer or optional text, and it
 * turns CR LF into plain line breaks before showing any text.
 */
#include "widgetdialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon boxIcon(Dialogs::Icon icon) {
    switch (icon) {
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    case Dialogs::Icon::Exclamation:
        return QMessageBox::Warning;
    case Dialogs::Icon::Critical:
        return QMessageBox::Critical;
    case Dialogs::Icon::None:
        break;
    }
    // None, or any value not listed, shows no icon.
    return QMessageBox::NoIcon;
}

// The program writes line breaks as CR LF; a label shows a lone CR as a stray glyph.
QString displayText(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

} // namespace

Dialogs::Answer WidgetDialogs::messageBox(const QString &text, const QString &title, Icon icon,
                                          Buttons buttons) {
    // A parent widget that has been destroyed reads as null through the QPointer, so the box then
    // opens without a parent.
    QMessageBox box(boxIcon(icon), title, displayText(text), QMessageBox::NoButton, m_parent);
    // A box may name a file or an address to copy.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter answers Yes, and Escape or closing the box answers No.
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int result = box.exec();
    // Any result other than Yes counts as No; an Ok box always answers Ok, however it was closed.
    if (buttons == Buttons::YesNo)
        return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
    return Answer::Ok;
}

std::optional<QString> WidgetDialogs::inputBox(const QString &prompt, const QString &title,
                                               const QString &defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, title, displayText(prompt),
                                               QLineEdit::Normal, defaultText, &ok);
    // A cancelled box gives nullopt, so it stays distinct from accepted empty text.
    if (!ok)
        return std::nullopt;
    return text;
}

void WidgetDialogs::beep() {
    QApplication::beep();
}
