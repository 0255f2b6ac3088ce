#pragma once

#include <QStyledItemDelegate>

class Dialogs;
class SettingsGridModel;

// The in-cell editors of the settings grid: a choice list on rows with choices (and on
// numeric rows bounded 0 to 1, as "Yes|No"), otherwise a line editor that takes digits
// only. A choice list changes its cell only when a choice is taken from it; a value the
// list does not hold stays as it is until then. Enter checks the text against the row's bounds: a
// text out of range shows the "Invalid Entry" message and the editor stays open. Escape abandons
// the edit; on the ticket ratio it leaves "NA" in the cell.
class SettingsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The model and the dialogs must outlive the delegate.
    SettingsDelegate(SettingsGridModel &model, Dialogs *dialogs, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

signals:
    // A value cell is about to be edited.
    void editStarted(int row) const;
    // Enter ended the edit of a row: the next row's value cell becomes current.
    void advanceRequested(int row) const;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    bool lineEditorKey(QWidget *editor, int row, int key, const QString &text);
    bool commitIfValid(QWidget *editor, int row, bool tellUser);

    SettingsGridModel &m_model;
    Dialogs *m_dialogs;
    bool m_showingMessage = false;
};
