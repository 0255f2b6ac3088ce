/*
 * Holds the current values of a fixed catalogue of console settings and checks text set through
 * the console. The catalogue is built once into a static list. Each SimSettings keeps a parallel
 * list of value texts, indexed like the catalogue and seeded from each spec's initial text. set
 * looks a name up case-insensitively, checks its syntax by kind using a regular expression or the
 * connection-type list, then checks the range and stores a normalised text. Errors come back as
 * the message text rather than being stored.
 */
#include "simsettings.h"

#include <QRegularExpression>

#include <cmath>

namespace {

using Kind = SimSettings::Kind;

// Each entry gives name, kind, min, max, initial text and setOnly. The position of an entry here
// is the index used for its value in m_values. The min and max of the ConnectionType entry are not
// used, because set checks that kind against connectionTypes instead.
QList<SimSettings::Spec> buildCatalogue() {
    // Ranges are the server's own, in the units the console uses: seconds for the time
    // limit, ratios (1 = 100%) for friendly fire, tickets and vote majorities.
    return {
        {QStringLiteral("admin.TimeLimit"), Kind::Integer, 0, 14400, QStringLiteral("1800"), false},
        {QStringLiteral("admin.ScoreLimit"), Kind::Integer, 0, 500, QStringLiteral("0"), false},
        {QStringLiteral("admin.TimeToNextWave"), Kind::Integer, 0, 120, QStringLiteral("10"),
         false},
        {QStringLiteral("admin.SpawnWaveTime"), Kind::Integer, 0, 120, QStringLiteral("6"), false},
        {QStringLiteral("admin.DelayBeforeStartingGame"), Kind::Integer, 0, 120,
         QStringLiteral("45"), false},
        {QStringLiteral("admin.BandwidthChokeLimit"), Kind::Integer, 0, 1024, QStringLiteral("0"),
         false},
        {QStringLiteral("admin.MaxAllowedConnectionType"), Kind::ConnectionType, 0, 0,
         QStringLiteral("CTLanT1"), false},
        {QStringLiteral("admin.SetNrOfRounds"), Kind::Integer, 1, 10, QStringLiteral("1"), true},
        {QStringLiteral("admin.SetTicketRatio"), Kind::Decimal, 1, 10, QStringLiteral("1"), true},
        {QStringLiteral("admin.soldierFFRatio"), Kind::Decimal, 0, 1, QStringLiteral("1"), false},
        {QStringLiteral("admin.SoldierFFRatioOnSplash"), Kind::Decimal, 0, 1, QStringLiteral("1"),
         false},
        {QStringLiteral("admin.VehicleFFRatio"), Kind::Decimal, 0, 1, QStringLiteral("1"), false},
        {QStringLiteral("admin.VehicleFFRatioOnSplash"), Kind::Decimal, 0, 1, QStringLiteral("0.5"),
         false},
        {QStringLiteral("admin.Kickback"), Kind::Decimal, 0, 1, QStringLiteral("0"), false},
        {QStringLiteral("admin.KickbackOnSplash"), Kind::Decimal, 0, 1, QStringLiteral("0"), false},
        {QStringLiteral("admin.AutoBalanceTeam"), Kind::Boolean, 0, 1, QStringLiteral("0"), false},
        {QStringLiteral("admin.ExternalViews"), Kind::Boolean, 0, 1, QStringLiteral("1"), false},
        {QStringLiteral("admin.AllowNoseCam"), Kind::Boolean, 0, 1, QStringLiteral("1"), false},
        {QStringLiteral("game.EnableFreeCamera"), Kind::Boolean, 0, 1, QStringLiteral("0"), false},
        {QStringLiteral("admin.tkPunishMode"), Kind::Boolean, 0, 1, QStringLiteral("0"), false},
        {QStringLiteral("admin.spawnDelayPenaltyForTK"), Kind::Integer, 0, 5, QStringLiteral("1"),
         false},
        {QStringLiteral("admin.VotingTime"), Kind::Integer, 0, 120, QStringLiteral("60"), false},
        {QStringLiteral("admin.EnableMapVote"), Kind::Boolean, 0, 1, QStringLiteral("1"), false},
        {QStringLiteral("admin.VoteMapMajority"), Kind::Decimal, 0, 1, QStringLiteral("0.6"),
         false},
        {QStringLiteral("admin.EnableKickPlayerVote"), Kind::Boolean, 0, 1, QStringLiteral("0"),
         false},
        {QStringLiteral("admin.VoteKickPlayerMajority"), Kind::Decimal, 0, 1,
         QStringLiteral("0.75"), false},
        {QStringLiteral("admin.EnableKickTeamPlayerVote"), Kind::Boolean, 0, 1, QStringLiteral("1"),
         false},
        {QStringLiteral("admin.VoteKickTeamPlayerMajority"), Kind::Decimal, 0, 1,
         QStringLiteral("0.5"), false},
    };
}

const QRegularExpression &integerPattern() {
    // Allows an optional sign and 1 to 9 digits, so "+5" and "-3" pass and an empty text fails.
    // The largest accepted magnitude, 999999999, converts to qint64 without overflow.
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    return re;
}

const QRegularExpression &decimalPattern() {
    // Accepts "1", "1.", "0.25" and ".5", but rejects "." alone and any exponent such as "1e3". A
    // fraction may have at most 15 digits.
    static const QRegularExpression re(
        QStringLiteral("^[+-]?([0-9]{1,9}(\\.[0-9]{0,15})?|\\.[0-9]{1,15})$"));
    return re;
}

QString rangeError(const SimSettings::Spec &spec) {
    // For example, a TimeLimit of 20000 yields "Value out of range, the valid range is 0 to
    // 14400!".
    return QStringLiteral("Value out of range, the valid range is %1 to %2!")
        .arg(SimSettings::formatNumber(spec.min), SimSettings::formatNumber(spec.max));
}

} // namespace

SimSettings::SimSettings() {
    // One value per catalogue entry, in the same order, which the index-based lookups in value and
    // set rely on.
    for (const Spec &spec : catalogue())
        m_values.append(spec.initial);
}

const QList<SimSettings::Spec> &SimSettings::catalogue() {
    // Built on the first call only and shared by every instance.
    static const QList<Spec> specs = buildCatalogue();
    return specs;
}

const QStringList &SimSettings::connectionTypes() {
    static const QStringList types{QStringLiteral("CTModem56Kbps"),
                                   QStringLiteral("CTCable128Kbps"),
                                   QStringLiteral("CTCable256Kbps"), QStringLiteral("CTLanT1")};
    return types;
}

int SimSettings::indexOf(const QString &name) {
    const QList<Spec> &specs = catalogue();
    // A linear, case-insensitive scan that returns the first match, so "ADMIN.timelimit" finds
    // index 0.
    for (int i = 0; i < specs.size(); ++i) {
        if (specs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString SimSettings::value(const QString &name) const {
    const int i = indexOf(name);
    return i < 0 ? QString() : m_values[i];
}

double SimSettings::number(const QString &name) const {
    return value(name).toDouble();
}

QString SimSettings::set(const QString &name, const QString &text) {
    const int i = indexOf(name);
    if (i < 0)
        return QStringLiteral("Unknown object or method!");
    const Spec &spec = catalogue()[i];
    switch (spec.kind) {
    case Kind::ConnectionType: {
        for (const QString &type : connectionTypes()) {
            if (type.compare(text, Qt::CaseInsensitive) == 0) {
                // Stores the catalogue's own spelling, so "ctlant1" is kept as "CTLanT1".
                m_values[i] = type;
                return {};
            }
        }
        return QStringLiteral("Wrong syntax!");
    }
    // Boolean shares the integer path, so only its range of 0 to 1 limits it. Re-printing through
    // QString::number normalises the text, so "+1" and "01" are both stored as "1".
    case Kind::Integer:
    case Kind::Boolean: {
        if (!integerPattern().match(text).hasMatch())
            return QStringLiteral("Wrong syntax!");
        const qint64 v = text.toLongLong();
        if (v < spec.min || v > spec.max)
            return rangeError(spec);
        m_values[i] = QString::number(v);
        return {};
    }
    case Kind::Decimal: {
        if (!decimalPattern().match(text).hasMatch())
            return QStringLiteral("Wrong syntax!");
        const double v = text.toDouble();
        if (!std::isfinite(v) || v < spec.min || v > spec.max)
            return rangeError(spec);
        // Stored in the shortest form, so "0.50" becomes "0.5" and "1.0" becomes "1".
        m_values[i] = formatNumber(v);
        return {};
    }
    }
    // Each case above returns, so this is reached only when spec.kind holds a value outside the
    // four enumerators.
    return QStringLiteral("Wrong syntax!");
}

QString SimSettings::formatNumber(double value) {
    // -0.0 also compares equal to 0, so it prints as "0".
    if (value == 0)
        return QStringLiteral("0"); // never "-0"
    // With 'g' at 15 significant digits, trailing zeros are dropped: 1800 prints as "1800" and 0.5
    // as "0.5".
    return QString::number(value, 'g', 15);
}
