#pragma once

#include <QString>

// The form of an address that may go into a console command, kept apart from the player
// actions so that it can be checked without a console.
namespace PlayerAdmin {

// Whether text is an address that may go into a console command: four decimal octets
// of 0..255 with an optional ":port" of 1..65535, nothing else.
bool isAddress(const QString &text);
// The address without its port, for comparing with the server's banlist.
QString hostOf(const QString &address);

} // namespace PlayerAdmin
