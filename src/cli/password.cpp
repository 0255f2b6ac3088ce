/*
 * Reads the console password either from the first line of a file or from the controlling terminal
 * with echo switched off, and strips the line end in both cases.
 */
#include "password.h"

#include <QFile>

#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace CliPassword {

std::optional<QString> fromFile(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // The read is capped at 64 KiB, so a longer line is cut off; an empty file gives an empty
    // password, not nullopt.
    QByteArray line = file.readLine(64 * 1024);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

std::optional<QString> prompt(const QString &question) {
    // /dev/tty reaches the terminal even when standard input and output are redirected.
    FILE *tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return std::nullopt;
    const int fd = fileno(tty);
    termios saved{};
    const bool haveTerm = tcgetattr(fd, &saved) == 0;
    if (haveTerm) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    std::fputs(question.toLocal8Bit().constData(), tty);
    std::fflush(tty);
    std::string line;
    for (int c = std::fgetc(tty); c != EOF && c != '\n'; c = std::fgetc(tty))
        line.push_back(char(c));
    if (haveTerm)
        tcsetattr(fd, TCSAFLUSH, &saved);
    // With echo off, the Enter key printed no line feed, so this one moves the cursor on.
    std::fputs("\n", tty);
    std::fclose(tty);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}

} // namespace CliPassword
