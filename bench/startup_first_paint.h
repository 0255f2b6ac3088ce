#pragma once

// For the start-up benchmark's children: ends the process as soon as the window has
// been painted for the first time, so the time from the start of the process to its
// end is the time to the window on screen. The process ends without tearing anything
// down, as both children do alike.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

class ExitAfterFirstPaint : public QObject {
public:
    explicit ExitAfterFirstPaint(QWidget *window) : m_window(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_window && event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // Runs once this paint has been drawn and flushed to the screen.
            QTimer::singleShot(0, [] {
                std::fflush(stdout);
                ::_exit(0);
            });
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_painted = false;
};
