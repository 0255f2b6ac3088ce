#pragma once

#include <QPlainTextEdit>

// A multi-line text box with a length limit, like a one-line edit's maxLength: typed or
// pasted text beyond the limit is cut off. Line breaks count as one character each.
class MultiLineTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineTextBox(const QString &objectName, QWidget *parent = nullptr);

    // 0 means no limit.
    void setMaxLength(int length);
    int maxLength() const { return m_maxLength; }

private:
    void enforceLimit();

    int m_maxLength = 0;
    bool m_enforcing = false;
};
