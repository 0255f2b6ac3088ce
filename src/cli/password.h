#pragma once

#include <QString>

#include <optional>

// Where the console password of the command-line client comes from, never the command
// line itself (it would show in the process list and the shell history): a file, the
// environment variable SENTREL_PASSWORD, or a prompt on the terminal without echo.
namespace CliPassword {

// The first line of the file, without its line end; nullopt when it cannot be read
// (the reason goes to error).
std::optional<QString> fromFile(const QString &path, QString *error);

// The prompt reads the terminal with echo switched off. nullopt when there is no
// terminal to ask.
std::optional<QString> prompt(const QString &question);

} // namespace CliPassword
