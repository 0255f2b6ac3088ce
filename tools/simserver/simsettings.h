#pragma once

#include <QList>
#include <QString>

// The twenty-eight console settings the program reads and changes, with the value each
// holds. A setting is named case-insensitively; its value is kept as the text the
// server prints when asked (a bare number, 1/0, or a connection type name).
class SimSettings {
public:
    enum class Kind {
        Integer,        // whole number within [min, max]
        Decimal,        // number with an optional fraction within [min, max], e.g. 0.5
        Boolean,        // 1 or 0
        ConnectionType, // CTModem56Kbps, CTCable128Kbps, CTCable256Kbps or CTLanT1
    };
    struct Spec {
        QString name; // as the program spells it
        Kind kind;
        double min;
        double max;
        QString initial;
        bool setOnly; // asking for it alone is an error
    };

    SimSettings();

    static const QList<Spec> &catalogue();
    static const QStringList &connectionTypes();

    // Index into catalogue(), -1 when no setting has this name.
    static int indexOf(const QString &name);

    // Current value by name; empty when there is no such setting.
    QString value(const QString &name) const;
    double number(const QString &name) const;

    // Checks and stores a value given as console text. Returns the error message the
    // server prints (without the "Error : " prefix), or an empty text when stored.
    QString set(const QString &name, const QString &text);

    // The shortest decimal form: 50, 0.5, 1800; at most 15 significant digits.
    static QString formatNumber(double value);

private:
    QList<QString> m_values;
};
