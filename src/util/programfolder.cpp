#include "programfolder.h"

#include <QCoreApplication>

QString defaultProgramFolder() {
    return QCoreApplication::applicationDirPath();
}
