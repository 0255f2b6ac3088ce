#pragma once

#include <QString>

// The maker's fixed web addresses: the Options tab's two links open them, and a new
// server's auto-message file names the web address.
namespace Links {

inline const QString MakerWebAddress = QStringLiteral("https://sentrel.example.org/");
// How the Options tab and the auto-message file show the web address.
inline const QString MakerWebAddressText = QStringLiteral("www.sentrel.example.org");
inline const QString DonationAddress = QStringLiteral("https://sentrel.example.org/donate");

} // namespace Links
