#pragma once

#include "util/desktop.h"

// The desktop seam on the real desktop: documents and addresses open with the desktop's
// default handler, programs start detached.
//
// The game's folder comes from the registry value the game's installer writes. On Windows
// that is the registry itself (its 32-bit view first, where a 32-bit installer writes).
// On Linux it is the same key in the Wine prefix the user runs Windows programs in
// ($WINEPREFIX, or ~/.wine), and Windows programs (a drive-letter path or an .exe) are
// started through wine. Elsewhere no game folder is found.
class SystemDesktop final : public Desktop {
public:
    bool openUrl(const QString &url) override;
    bool openFile(const QString &path) override;
    bool startProgram(const QString &program, const QStringList &arguments,
                      const QString &workingFolder) override;
    QString readGameDirectory() override;

    static QString winePrefix();
};
