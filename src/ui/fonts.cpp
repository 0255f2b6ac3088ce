#include "fonts.h"

#include <QStringList>

namespace Fonts {

void registerSubstitutes() {
    // Narrow faces first: the design's bitmap fonts are narrow, and the window's fixed
    // size leaves little room for wider letters.
    const QStringList sans{
        QStringLiteral("Microsoft Sans Serif"), QStringLiteral("DejaVu Sans Condensed"),
        QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")};
    const QStringList serif{QStringLiteral("Times New Roman"),
                            QStringLiteral("DejaVu Serif Condensed"),
                            QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")};
    for (const QString &family : {SansSerif, PlainSans, Tahoma}) {
        if (QFont::substitutes(family).isEmpty())
            QFont::insertSubstitutions(family, sans);
    }
    if (QFont::substitutes(Serif).isEmpty())
        QFont::insertSubstitutions(Serif, serif);
}

QFont font(const QString &family, int points, bool bold) {
    QFont f(family, points);
    f.setBold(bold);
    return f;
}

} // namespace Fonts
