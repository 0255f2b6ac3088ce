/*
 * Keeps a hidden, name-sorted list of the files in m_path that match m_pattern, re-read by
 * Refresh, which setPath and setPattern both call.
 */
#include "filelistbox.h"

#include <QDir>

FileListBox::FileListBox(const QString &objectName, QWidget *parent) : QListWidget(parent) {
    setObjectName(objectName);
    hide();
}

void FileListBox::setPath(const QString &folder) {
    m_path = folder;
    Refresh();
}

void FileListBox::setPattern(const QString &pattern) {
    m_pattern = pattern;
    Refresh();
}

void FileListBox::Refresh() {
    clear();
    // An empty path leaves the list empty rather than listing the current directory.
    if (m_path.isEmpty())
        return;
    const QDir dir(m_path);
    addItems(dir.entryList(QStringList{m_pattern}, QDir::Files | QDir::Hidden, QDir::Name));
}

QStringList FileListBox::fileNames() const {
    QStringList names;
    for (int i = 0; i < count(); ++i)
        names << item(i)->text();
    return names;
}
