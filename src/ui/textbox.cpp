/*
 * Cuts the box's text back to its limit after every change, keeping the caret where it was or
 * moving it to the new end.
 */
#include "textbox.h"

#include <QTextCursor>

MultiLineTextBox::MultiLineTextBox(const QString &objectName, QWidget *parent)
    : QPlainTextEdit(parent) {
    setObjectName(objectName);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &MultiLineTextBox::enforceLimit);
}

void MultiLineTextBox::setMaxLength(int length) {
    m_maxLength = length;
    enforceLimit();
}

void MultiLineTextBox::enforceLimit() {
    // The guard stops the textChanged that setPlainText emits from re-entering.
    if (m_enforcing || m_maxLength <= 0)
        return;
    const QString text = toPlainText();
    if (text.size() <= m_maxLength)
        return;
    m_enforcing = true;
    // With a limit of 5, "abcdefg" and the caret at 7 become "abcde" with the caret at 5.
    const int caret = std::min<int>(textCursor().position(), m_maxLength);
    setPlainText(text.left(m_maxLength));
    QTextCursor cursor = textCursor();
    cursor.setPosition(caret);
    setTextCursor(cursor);
    m_enforcing = false;
}
