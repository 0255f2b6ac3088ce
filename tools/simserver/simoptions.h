#pragma once

#include "simconfig.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

// The command line of sentrel-simserver, turned into a configuration.
struct SimOptions {
    SimConfig config;
    QHostAddress bind = QHostAddress(QHostAddress::LocalHost);
    quint16 consolePort = 4711;
    quint16 queryPort = 23000;
    bool help = false;
    QString helpText;
};

// False, with a message in error, when the arguments are unusable.
bool parseSimOptions(const QStringList &arguments, SimOptions &options, QString &error);

// A text safe to print on a terminal: control characters become \xNN.
QString printable(const QString &text);
