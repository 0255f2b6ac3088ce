#pragma once

// The outside world of a main window built by a test: a clock moved by hand, dialogs
// that answer at once and record what was asked, a desktop that records what it opened,
// and a program folder of the test's own (a temporary one unless a folder is given).

#include "support/fakeclock.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "ui/form1.h"
#include "util/environment.h"

#include <QTemporaryDir>

#include <memory>

struct TestWindowEnvironment {
    explicit TestWindowEnvironment(const QString &folder = QString(), quint16 queryPort = 23000,
                                   qint64 clockStart = 10000)
        : clock(clockStart) {
        env.clock = &clock;
        env.dialogs = &dialogs;
        env.desktop = &desktop;
        env.programFolder = folder.isEmpty() ? temporary.path() : folder;
        env.queryPort = queryPort;
    }

    // The window built and loaded as the program starts it, not yet shown.
    std::unique_ptr<form1> loadWindow() const { return form1::load(env); }

    QTemporaryDir temporary;
    FakeClock clock;
    FakeDialogs dialogs;
    FakeDesktop desktop;
    Environment env;
};
