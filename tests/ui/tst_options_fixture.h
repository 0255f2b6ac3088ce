#pragma once

// The main window started offscreen in a program folder of its own, with dialogs that
// answer at once, for the tests of the Options tab and the profiles in the window.

#include "support/profilefixtures.h"
#include "support/windowenvironment.h"
#include "ui/form1.h"
#include "ui/optionstab.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace ProfileFixtures;

class WindowRun {
public:
    explicit WindowRun(const QString &folder) : outside(folder, 23000, 5000), m_folder(folder) {}

    // Builds the window, runs its loading and makes it the active window, so that focus
    // changes reach the fields as they do for a user.
    bool start() {
        window = outside.loadWindow();
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    // Closes the window as the user does: the closing steps write sentrel.ini.
    void close() {
        window->close();
        window.reset();
    }

    OptionsTab *options() const { return window->optionsTab(); }
    QLineEdit *field(int index) const { return options()->txtOptions(index); }
    QWidget *mnuOpt(int index) const { return options()->txtMnuOpt(index); }
    QString path(const QString &name) const { return QDir(m_folder).filePath(name); }

    // Gives a widget the focus as a click or the Tab key would.
    static void focus(QWidget *widget) {
        widget->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    // Focuses a field and types into it, replacing its text: the focus selects the whole
    // text, and in a field that has it already Ctrl+A does.
    static void type(QWidget *field, const QString &keys) {
        if (field->hasFocus())
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        else
            focus(field);
        QTest::keyClicks(field, keys);
    }

    TestWindowEnvironment outside;
    Environment &env = outside.env;
    FakeClock &clock = outside.clock;
    FakeDialogs &dialogs = outside.dialogs;
    FakeDesktop &desktop = outside.desktop;
    std::unique_ptr<form1> window;

private:
    QString m_folder;
};
