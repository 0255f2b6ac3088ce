// Reads arbitrary bytes as the console's reply to admin.listBannedAddresses. Checks that
// every LF-ended line becomes one row, that the rows give back the reply's lines exactly
// (cells joined at tabs), that the grid shows them unchanged, and that whatever passes
// as an address - a row's first cell or the whole reply - holds nothing but digits, dots
// and a colon, so that it cannot change the command that removes it.
#include "admin/addressform.h"
#include "admin/banlistmodel.h"
#include "settings/retrieval.h"
#include "util/cp1252.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzzcheck.h"

namespace {

void checkAddressForm(const QString &text) {
    if (!PlayerAdmin::isAddress(text))
        return;
    FUZZ_CHECK(text.size() <= 21);
    for (const QChar c : text)
        FUZZ_CHECK((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
                   c == QLatin1Char(':'));
    const QString host = PlayerAdmin::hostOf(text);
    FUZZ_CHECK(PlayerAdmin::isAddress(host) && !host.contains(QLatin1Char(':')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString reply =
        Cp1252::decode(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    checkAddressForm(reply);

    const QList<QStringList> rows = Settings::parseBanlist(reply);
    FUZZ_CHECK(rows.size() == reply.count(QLatin1Char('\n')));
    QString rebuilt;
    for (const QStringList &row : rows)
        rebuilt += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    FUZZ_CHECK(rebuilt == reply.first(reply.lastIndexOf(QLatin1Char('\n')) + 1));

    BanlistModel model;
    model.setEntries(banEntriesFor(rows));
    FUZZ_CHECK(model.rowCount() == rows.size() && model.isEmpty() == rows.isEmpty());
    FUZZ_CHECK(model.heading() ==
               (rows.isEmpty() ? QLatin1String("Banlist: (Empty)") : QLatin1String("Banlist:")));
    for (int row = 0; row < model.rowCount(); ++row) {
        const BanEntry e = model.entry(row);
        FUZZ_CHECK(e.address == rows[row].value(0) && e.playerName == rows[row].value(1));
        FUZZ_CHECK(model.data(model.index(row, BanlistModel::Address)).toString() == e.address);
        FUZZ_CHECK(model.data(model.index(row, BanlistModel::PlayerName)).toString() ==
                   e.playerName);
        checkAddressForm(e.address);
    }
    FUZZ_CHECK(!model.removeEntry(-1) && !model.removeEntry(model.rowCount()));
    for (qsizetype left = rows.size(); left > 0; --left) {
        FUZZ_CHECK(model.removeEntry(int(left - 1) / 2));
        FUZZ_CHECK(model.rowCount() == left - 1);
    }
    FUZZ_CHECK(model.isEmpty());
    // Emptied by removals, the list read is still known, and known to be empty.
    FUZZ_CHECK(model.heading() == QLatin1String("Banlist: (Empty)"));
    return 0;
}
