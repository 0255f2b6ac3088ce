/*
 * Factories that create a control as a child of the given parent, name it and place it in twips,
 * with the layout's default height when the height given is zero or less.
 */
#include "widgets.h"

#include "layout.h"
#include "twips.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace Widgets {

QLabel *label(QWidget *parent, const QString &objectName, const QString &caption, int left, int top,
              int width, int height) {
    auto *l = new QLabel(caption, parent);
    l->setObjectName(objectName);
    Twips::place(l, left, top, width, height > 0 ? height : Layout::LabelHeight);
    return l;
}

QLineEdit *lineEdit(QWidget *parent, const QString &objectName, const QString &accessibleName,
                    const QString &text, int maxLength, int left, int top, int width, int height) {
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(objectName);
    e->setAccessibleName(accessibleName);
    // A maxLength of zero or less keeps QLineEdit's own limit.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    Twips::place(e, left, top, width, height > 0 ? height : Layout::FieldHeight);
    return e;
}

QTableView *grid(QWidget *parent, const QString &objectName, const QString &accessibleName) {
    auto *view = new QTableView(parent);
    view->setObjectName(objectName);
    view->setAccessibleName(accessibleName);
    view->verticalHeader()->hide();
    // A minimum section size of 1 lets the fixed row height from the layout stand, even where it
    // is below the header's default minimum.
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(Twips::toPixels(Layout::GridRowHeight));
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setMinimumSectionSize(1);
    // The header is 15 twips taller than a row, which is one pixel more at 96 dpi.
    view->horizontalHeader()->setFixedHeight(Twips::toPixels(Layout::GridRowHeight + 15));
    view->setWordWrap(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // No click or key starts an edit, so editing has to be opened from code.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Icons are two pixels smaller than a row, so they fit inside it.
    const int icon = Twips::toPixels(Layout::GridRowHeight) - 2;
    view->setIconSize(QSize(icon, icon));
    return view;
}

} // namespace Widgets
