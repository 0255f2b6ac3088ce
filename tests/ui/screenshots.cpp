// Writes a picture of each tab of the main window (and one with a banner up) into a
// folder, to look at the layout by eye at 96 dpi or, with QT_SCALE_FACTOR=2, at twice
// the scale. The grids hold made-up rows so that the pictures show a working window.
//   sentrel_screenshots <folder> [--wide-fonts]
// --wide-fonts substitutes the plain DejaVu faces (what a machine without the condensed
// ones shows) for the design's fonts.

#include "admin/banlistmodel.h"
#include "maps/maplistmodel.h"
#include "settings/settingsvalues.h"
#include "status/rostertablemodel.h"
#include "support/windowenvironment.h"
#include "ui/admintab.h"
#include "ui/application.h"
#include "ui/banner.h"
#include "ui/fonts.h"
#include "ui/form1.h"
#include "ui/imagelist.h"
#include "ui/mapstab.h"
#include "ui/optionstab.h"
#include "ui/picturebox.h"
#include "ui/playercounts.h"
#include "ui/playerstab.h"
#include "ui/settingsgridmodel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStyleFactory>
#include <QTextStream>

namespace {

// Puts made-up content into every tab through the window's own accessors, before the window is
// shown, so each picture has rows to show. The team icons and sort marks go to the roster model
// before the rows do.
void fillSamples(form1 &window) {
    ImageList *images = window.ImageList1();
    RosterTableModel *roster = window.playersTab()->rosterModel();
    const auto player = [](const char *name, int score, int kills, int deaths, int ping, int team,
                           const char *address, int id) {
        PlayerRecord p;
        p.Name = QString::fromLatin1(name);
        p.Score = score;
        p.Kills = kills;
        p.Deaths = deaths;
        p.Ping = ping;
        p.Team = team;
        p.Address = QString::fromLatin1(address);
        p.ConsoleId = id;
        return p;
    };
    roster->setTeamDecorations(QIcon(images->image(ImageList::Axis)),
                               QIcon(images->image(ImageList::Allied)));
    roster->setSortMarks(QIcon(images->image(ImageList::SortAscending)),
                         QIcon(images->image(ImageList::SortDescending)));
    // Three rows are team 2 and three are team 1, which is what the hand-set counts below say; the
    // last row has no address and console id -1.
    roster->FillRosterGrid({player("[VARN]Sgt.Rock", 42, 38, 9, 48, 2, "10.0.0.5:14567", 1),
                            player("Kettenhund", 35, 31, 12, 61, 1, "10.0.0.9:14567", 2),
                            player("Dunkirk_Dan", 27, 22, 14, 95, 2, "10.0.0.12:14567", 3),
                            player("Panzerfaust99", 19, 17, 20, 120, 1, "10.0.0.17:14567", 4),
                            player("MedicMike", 8, 3, 11, 33, 2, "10.0.0.21:14567", 5),
                            player("Gefreiter Lang", 4, 4, 15, 210, 1, "", -1)});
    // The rows are already in descending score order (42, 35, 27, 19, 8, 4), so sorting by score
    // keeps the order they are listed in.
    roster->setSort(RosterTableModel::ScoreColumn, RosterTableModel::Descending);
    roster->SortRosterGrid();
    // The count labels are written by hand, not worked out from the grid.
    window.playerCounts()->lblAxis()->setText(QStringLiteral("3"));
    window.playerCounts()->lblAllied()->setText(QStringLiteral("3"));
    window.playerCounts()->lblTotPlayers()->setText(QStringLiteral("6/32"));
    window.playerCounts()->lblMap()->setText(QStringLiteral("El Alamein"));

    SettingsGridModel *settings = window.adminTab()->settingsModel();
    // Nine values go to rows 0 to 8 of page 0; row 6 is then written again as the same text with a
    // NUL character appended, before the page is shown.
    const char *serverValues[] = {"1800", "100", "15", "15", "5", "0", "CTLanT1", "2", "NA"};
    for (int row = 0; row < 9; ++row)
        settings->values().setValue(0, row, QString::fromLatin1(serverValues[row]));
    settings->values().setValue(0, 6, QStringLiteral("CTLanT1") + QChar(u'\0'));
    settings->showPage(0);
    window.adminTab()->txtAdminHelp()->setPlainText(
        QStringLiteral("The length of a round in minutes.\r\nRange: 0 to 240"));
    window.adminTab()->consoleLog()->setPlainText(
        QStringLiteral("====== 21:04 Retrieving Settings =====\n> admin.TimeLimit\n1800\n"
                       "> game.sayall \"Welcome to the server\""));

    // Each map gets its name twice in its entry; setNextMark(3, true) below marks the fourth
    // entry, battle_of_britain.
    QList<MapEntry> maps;
    for (const char *name : {"el_alamein", "gazala", "tobruk", "battle_of_britain", "omaha_beach",
                             "wake", "stalingrad", "berlin"})
        maps.append({QString::fromLatin1(name), QString::fromLatin1(name)});
    window.mapsTab()->mapListModel()->setEntries(maps);
    window.mapsTab()->mapListModel()->setNextMark(3, true);
    window.mapsTab()->banlistModel()->setEntries(
        {{"10.0.0.66", "Cheater_Joe"}, {"192.0.2.17", ""}, {"198.51.100.4", "TK_Tommy"}});
    window.optionsTab()->Combo1()->addItem(QStringLiteral("Default"));
}

// Grabs the widget as it is drawn now into <folder>/<name>.png and reports the path on stdout; a
// failed write is reported and returned, and the caller goes on.
bool save(QWidget &window, const QDir &folder, const QString &name) {
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    const bool ok = window.grab().save(path);
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << path << '\n';
    return ok;
}

} // namespace

// Exits with 1 when no folder is given or any picture could not be written, otherwise with 0.
int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "Usage: sentrel_screenshots <folder> [--wide-fonts]\n";
        return 1;
    }
    // The substitutions are made before Application::prepare and before the window exists, so
    // every widget built later finds DejaVu in place of the design families.
    if (args.contains(QStringLiteral("--wide-fonts"))) {
        for (const QString &family : {Fonts::SansSerif, Fonts::PlainSans, Fonts::Tahoma})
            QFont::insertSubstitution(family, QStringLiteral("DejaVu Sans"));
        QFont::insertSubstitution(Fonts::Serif, QStringLiteral("DejaVu Serif"));
    }
    Application::prepare();
    QDir folder(args.at(1));
    // mkpath(".") creates the folder and any missing parents; the folder is then given to the
    // window as its program folder, with the clock starting at 1000.
    folder.mkpath(QStringLiteral("."));

    TestWindowEnvironment outside(folder.absolutePath(), 23000, 1000);
    const std::unique_ptr<form1> loaded = outside.loadWindow();
    form1 &window = *loaded;
    fillSamples(window);
    window.show();
    // Lets the queued show and layout events run before the first grab.
    QCoreApplication::processEvents();

    bool ok = true;
    const char *names[form1::TabCount] = {"tab0-players", "tab1-admin", "tab2-maps",
                                          "tab3-options"};
    // Tabs are pressed in the order 1, 2, 3, 0 so the window ends on the players tab for the
    // banner and custom panel pictures; names are looked up by tab index, so each file keeps its
    // tab's number.
    for (int tab : {1, 2, 3, 0}) {
        window.pressTab(tab);
        QCoreApplication::processEvents();
        // save runs before "&& ok", so a failed picture does not skip the ones after it.
        ok = save(window, folder, QString::fromLatin1(names[tab])) && ok;
    }
    // The returned value is kept in a local until main returns; the third argument is 0 here and 1
    // for the error banner, as the file names say.
    auto banner = window.banner()->ShowStatusMessage(QStringLiteral("Kicked"),
                                                     QStringLiteral("Panzerfaust99"), 0, 2);
    QCoreApplication::processEvents();
    ok = save(window, folder, QStringLiteral("banner-success")) && ok;
    auto error =
        window.banner()->ShowStatusMessage(QStringLiteral("Login"), QStringLiteral("Failed"), 1, 2);
    QCoreApplication::processEvents();
    ok = save(window, folder, QStringLiteral("banner-error")) && ok;
    // The custom panel is shown on top of the players tab for the last picture.
    window.playersTab()->pctCust()->show();
    QCoreApplication::processEvents();
    ok = save(window, folder, QStringLiteral("custom-panel")) && ok;
    return ok ? 0 : 1;
}
