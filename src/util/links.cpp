/*
 * Builds the maker's addresses once, during static initialisation, from the build setting, and
 * tells placeholder addresses apart from real ones.
 */
#include "links.h"

#include <QUrl>

#ifndef SENTREL_MAKER_WEB_ADDRESS
#define SENTREL_MAKER_WEB_ADDRESS "https://sentrel.example.org/"
#endif

namespace {

QString textOf(const QString &address) {
    const QUrl url(address);
    QString text = url.host() + url.path();
    while (text.endsWith(u'/'))
        text.chop(1);
    return text.isEmpty() ? address : text;
}

QString donationOf(const QString &address) {
    // Adds a slash only when the address lacks one, so the slash is never doubled.
    return address.endsWith(u'/') ? address + QStringLiteral("donate")
                                  : address + QStringLiteral("/donate");
}

} // namespace

namespace Links {

// Within one file these are initialised from top to bottom, so the text and donation forms read an
// already built MakerWebAddress.
const QString MakerWebAddress = QStringLiteral(SENTREL_MAKER_WEB_ADDRESS);
const QString MakerWebAddressText = textOf(MakerWebAddress);
const QString DonationAddress = donationOf(MakerWebAddress);

bool isPlaceholder(const QString &address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return true;
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return true;
    for (const QLatin1String reserved : {QLatin1String("example.org"), QLatin1String("example.com"),
                                         QLatin1String("example.net"), QLatin1String("example")}) {
        // The leading dot keeps a host such as "notexample.org" from matching.
        if (host == reserved || host.endsWith(u'.' + reserved))
            return true;
    }
    return false;
}

} // namespace Links
