#include "playerdisplay.h"

#include "actionbutton.h"
#include "admintab.h"
#include "anilabel.h"
#include "banner.h"
#include "fonts.h"
#include "form1.h"
#include "imagelist.h"
#include "mapstab.h"
#include "picturebox.h"
#include "playerstab.h"

#include "status/rostertablemodel.h"
#include "util/strutil.h"

#include <QLabel>
#include <QTableView>

#include <optional>

const QString PlayerDisplay::TitlePrefix = QStringLiteral("VARN Sentrel - ");

namespace {

const QString kNo = QStringLiteral("No");
const QString kPlayers = QStringLiteral("Players");

// Turns a widget's painting off for the life of the guard, so that a refresh shows no
// intermediate state.
class NoRedraw {
public:
    explicit NoRedraw(QWidget *widget) : m_widget(widget) { m_widget->setUpdatesEnabled(false); }
    ~NoRedraw() { m_widget->setUpdatesEnabled(true); }
    NoRedraw(const NoRedraw &) = delete;
    NoRedraw &operator=(const NoRedraw &) = delete;

private:
    QWidget *m_widget;
};

} // namespace

PlayerDisplay::PlayerDisplay(form1 &window, QObject *parent) : QObject(parent), m_window(window) {
    setObjectName(QStringLiteral("PlayerDisplay"));
    // The map name comes from the server; a label would read markup in it as rich text.
    m_window.lblMap()->setTextFormat(Qt::PlainText);

    RosterTableModel *model = m_window.playersTab()->rosterModel();
    const ImageList *images = m_window.ImageList1();
    model->setTeamDecorations(QIcon(images->image(ImageList::Axis)),
                              QIcon(images->image(ImageList::Allied)));
    model->setSortMarks(QIcon(images->image(ImageList::SortAscending)),
                        QIcon(images->image(ImageList::SortDescending)));
}

QFont PlayerDisplay::mapLabelFont(const QString &mapName) {
    const qsizetype length = mapName.size();
    if (length <= 12)
        return Fonts::font(Fonts::SansSerif, 8, true);
    if (length <= 18)
        return Fonts::font(Fonts::PlainSans, 7, false);
    return Fonts::font(Fonts::Tahoma, 6, true);
}

void PlayerDisplay::UpdatePlayerDisplay(const StatusSnapshot &snapshot) {
    const ServerStatus &status = snapshot.status;
    m_window.setWindowTitle(TitlePrefix + status.HostName);
    if (status.NumPlayers == 0) {
        ShowEmptyServer(status);
        return;
    }

    Banner *banner = m_window.banner();
    PlayersTab *players = m_window.playersTab();
    {
        // The banner area is held still only when its picture may change: letting it
        // paint again every refresh costs more than the rest of the update.
        std::optional<NoRedraw> area;
        if (banner->lblMsg(1)->text() == kPlayers || !m_window.cmdHelp()->isHidden())
            area.emplace(m_window.pctFlexBut1());
        NoRedraw grid(players->flexgridStats());
        if (banner->lblMsg(1)->text() == kPlayers) {
            banner->setBackground(ImageList::Banner);
            banner->lblInfo()->show();
        }
        keepOptionsBanner();

        RosterTableModel *model = players->rosterModel();
        model->FillRosterGrid(snapshot.roster);
        players->AlignRosterGrid();
        model->SortRosterGrid();
    }

    showMap(status.MapName);
    m_window.lblMap()->setFont(mapLabelFont(status.MapName));
    m_window.lblAxis()->setText(QString::number(snapshot.AxisCount));
    m_window.lblAllied()->setText(QString::number(status.NumPlayers - snapshot.AxisCount));
    m_window.lblTotPlayers()->setText(QString::number(status.NumPlayers) + QLatin1Char('/') +
                                      QString::number(status.MaxPlayers));
    enableCycleButtons();

    if (banner->lblMsg(1)->text() == kPlayers && banner->lblMsg(0)->text() == kNo) {
        banner->hideMessages();
        banner->lblInfo()->show();
    }
    keepOptionsBanner();
}

void PlayerDisplay::ShowEmptyServer(const ServerStatus &status) {
    showMap(status.MapName);
    m_window.lblTotPlayers()->setText(QStringLiteral("0/") + QString::number(status.MaxPlayers));
    m_window.lblAllied()->setText(QStringLiteral("0"));
    m_window.lblAxis()->setText(QStringLiteral("0"));

    Banner *banner = m_window.banner();
    banner->lblMsg(0)->setText(kNo);
    banner->lblMsg(1)->setText(kPlayers);
    banner->setScheme(0);
    banner->lblInfo()->hide();
    // While the Options tab is up its own banner picture stays and the notice waits.
    if (!m_window.cmdTAB(form1::OptionsTabIndex)->isChecked()) {
        banner->setBackground(0);
        for (int i = 0; i < 2; ++i) {
            banner->lblMsg(i)->setAnimated(true);
            banner->lblMsg(i)->show();
        }
    }
    m_window.playersTab()->rosterModel()->FillRosterGrid({});
    enableCycleButtons();
}

void PlayerDisplay::statusQueryStarted() {
    m_window.adminTab()->cmdRetrieve()->setEnabled(false);
    m_window.mapsTab()->cmdRetrieve()->setEnabled(false);
}

void PlayerDisplay::statusCycleEnded() {
    enableCycleButtons();
}

QString PlayerDisplay::noReplyText(const QDateTime &time) {
    return QStringLiteral("No reply since ") + time.toString(QStringLiteral("HH:mm:ss"));
}

void PlayerDisplay::showNoReplySince(const QDateTime &time) {
    const QString text = noReplyText(time);
    m_window.playersTab()->setRosterLive(false, text);
    setPlayersHint(text);
    Banner *banner = m_window.banner();
    if (banner->lblMsg(0)->text() == kNo && banner->lblMsg(1)->text() == kPlayers &&
        !banner->lblMsg(0)->isHidden()) {
        banner->hideMessages();
        banner->setBackground(ImageList::Banner);
        if (m_window.currentTab() != form1::AdminTabIndex)
            banner->lblInfo()->show();
        keepOptionsBanner();
    }
}

void PlayerDisplay::showLive() {
    if (m_window.playersTab()->rosterLive())
        return;
    m_window.playersTab()->setRosterLive(true);
    setPlayersHint(form1::PlayersHint);
}

void PlayerDisplay::showStopped() {
    m_window.playersTab()->setRosterLive(false);
    setPlayersHint(form1::PlayersHint);
}

void PlayerDisplay::setPlayersHint(const QString &text) {
    // The other tabs have hints of their own; the Players tab takes its own when shown.
    if (m_window.currentTab() == form1::PlayersTabIndex)
        m_window.banner()->lblInfo()->setText(text);
}

void PlayerDisplay::showMap(const QString &mapName) {
    QLabel *label = m_window.lblMap();
    if (!mapName.isEmpty() && label->text().compare(mapName, Qt::CaseInsensitive) != 0 &&
        m_markNextMap)
        m_markNextMap();
    label->setText(Str::MapDisplayName(mapName));
}

void PlayerDisplay::enableCycleButtons() {
    m_window.playersTab()->cmdRefresh()->setEnabled(true);
    m_window.adminTab()->cmdRetrieve()->setEnabled(true);
    m_window.mapsTab()->cmdRetrieve()->setEnabled(true);
}

void PlayerDisplay::keepOptionsBanner() {
    if (m_window.cmdHelp()->isHidden())
        return;
    m_window.banner()->lblInfo()->hide();
    m_window.banner()->setBackground(ImageList::BannerOptions);
}
