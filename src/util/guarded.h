#pragma once

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QString>

#include <exception>
#include <utility>

// Runs a coroutine started from a click, a key or a timer to its end. Whoever starts such
// a task drops it, so an exception thrown inside would be lost with it (or take the
// window down); here it ends the task with a warning in the given category instead.
template <typename T>
QCoro::Task<> runGuarded(QCoro::Task<T> task, QString what, const QLoggingCategory &(*category)()) {
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qCWarning(category) << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(category) << what << "failed";
    }
}
