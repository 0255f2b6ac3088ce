#pragma once

// A practice server on a test's own loopback address and the main window with a profile
// that reaches it (refresh every 30 seconds), not yet shown; every command the server
// receives is recorded in order.

#include "support/practice.h"
#include "support/windowenvironment.h"

#include <QHostAddress>

#include <memory>

struct PracticeWindow {
    PracticeWindow(const QHostAddress &address, const SimConfig &config) : sim(config) {
        if (!sim.start(address, 0, 0))
            qFatal("practice server: %s", qPrintable(sim.errorString()));
        Practice::recordCommands(sim, commands);
        outside.env.queryPort = sim.queryPort();
        window = outside.loadWindow();
        ActiveSettings &s = window->activeSettings();
        s.ServerAddress = address.toString();
        s.ConsoleUsername = config.user;
        s.ConsolePassword = config.password;
        s.ConsolePort = sim.consolePort();
        s.RefreshSeconds = 30;
    }
    ~PracticeWindow() { window.reset(); }
    PracticeWindow(const PracticeWindow &) = delete;
    PracticeWindow &operator=(const PracticeWindow &) = delete;

    SimServer sim;
    TestWindowEnvironment outside;
    std::unique_ptr<form1> window;
    QStringList commands;
};
