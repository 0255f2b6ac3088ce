#pragma once

#include <QListWidget>

// File1: a hidden list of the file names in one folder that match a pattern, sorted by
// name. It re-reads the folder only when asked to.
class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(const QString &objectName, QWidget *parent = nullptr);

    void setPath(const QString &folder);
    QString path() const { return m_path; }
    void setPattern(const QString &pattern);
    QString pattern() const { return m_pattern; }

    void Refresh();
    QStringList fileNames() const;

private:
    QString m_path;
    QString m_pattern = QStringLiteral("*.*");
};
