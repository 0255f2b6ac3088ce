#pragma once

#include <QString>

// The maker's web addresses: the Options tab's two links open them, and a new server's
// auto-message file names the web address.
//
// The web address is one build setting (SENTREL_MAKER_WEB_ADDRESS), so that whoever
// packages the program can give the real one; the built-in value is a placeholder under
// a reserved example domain.
namespace Links {

extern const QString MakerWebAddress;
// How the Options tab and the auto-message file show the web address: without the
// scheme and the closing slash.
extern const QString MakerWebAddressText;
extern const QString DonationAddress;

// True for an address that leads nowhere real: empty, not a web address, or under one of
// the example domains reserved for documentation (example.org, .com, .net, .example).
bool isPlaceholder(const QString &address);

} // namespace Links
