#include "programfolder.h"

#include "datafolder.h"

#include <QDir>
#include <QStandardPaths>

QString defaultProgramFolder() {
    DataFolder::Inputs inputs = DataFolder::inputsForThisProcess();
    // The configuration folder is named after the window ("VARN Sentrel"), whatever this
    // process calls itself, so that sentrel-cli reads what the window wrote.
    if (!inputs.configFolder.isEmpty())
        inputs.configFolder =
            QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                .filePath(QStringLiteral("VARN Sentrel"));
    return DataFolder::choose(inputs, DataFolder::Create::No).folder;
}
