#pragma once

// The outside world of a main window built by a benchmark: the real clock and desktop,
// dialogs that answer at once, and a program folder of its own that goes with it.

#include "ui/systemdesktop.h"
#include "util/clock.h"
#include "util/dialogs.h"
#include "util/environment.h"

#include <QTemporaryDir>

class SilentDialogs final : public Dialogs {
public:
    Answer messageBox(const QString &, const QString &, Icon, Buttons buttons) override {
        return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override {
        return std::nullopt;
    }
    void beep() override {}
};

struct BenchEnvironment {
    explicit BenchEnvironment(quint16 queryPort) {
        env.clock = &clock;
        env.dialogs = &dialogs;
        env.desktop = &desktop;
        env.programFolder = folder.path();
        env.queryPort = queryPort;
    }
    QTemporaryDir folder;
    SystemClock clock;
    SilentDialogs dialogs;
    SystemDesktop desktop;
    Environment env;
};
