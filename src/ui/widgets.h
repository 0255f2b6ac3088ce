#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QTableView;
class QWidget;

// Small builders for the controls the tabs place, so that every control gets its name,
// its accessible name and its place in twips in one line. A label is named by its text,
// so that assistive tools read what it shows now, not its first caption.
namespace Widgets {

QLabel *label(QWidget *parent, const QString &objectName, const QString &caption, int left, int top,
              int width, int height = 0);
QLineEdit *lineEdit(QWidget *parent, const QString &objectName, const QString &accessibleName,
                    const QString &text, int maxLength, int left, int top, int width,
                    int height = 0);
// A grid: rows of the design height, no row header, pictures at the size of a row.
QTableView *grid(QWidget *parent, const QString &objectName, const QString &accessibleName);

} // namespace Widgets
