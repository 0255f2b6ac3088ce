/*
 * Builds the Maps/Bans tab on the window: a panel holding the map list view, three map buttons,
 * the banlist heading, grid and menu, and a strip under it holding a centred Retrieve Settings
 * button. The constructor creates and places every widget with all buttons off; followSession then
 * ties Retrieve Settings to the context's retrieveAllowed flag and the three map buttons to the
 * Monitoring state. The list and grid show the models passed in without owning them.
 * setUpBanlistGrid sizes the grid's two columns, and cmdAdminMaps hands the map buttons to their
 * controller, which narrows Change and Set Next further from the chosen entry.
 */
#include "mapstab.h"

#include "actionbutton.h"
#include "admin/banlistmodel.h"
#include "layout.h"
#include "maps/maplistmodel.h"
#include "picturebox.h"
#include "twips.h"
#include "widgets.h"

#include "server/servercontext.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTableView>

namespace {

struct MapButton {
    const char *caption;
    const char *tooltip;
};

constexpr MapButton MapButtons[3] = {
    {"Change", "Change to the selected map."},
    {"Restart", "Restart the current map."},
    {"Set Next", "Set the selected map to play after the current one."},
};

} // namespace

// The tab object is parented to the window, and the panel and strip are widgets of that window, so
// the window's destruction takes all of them.
MapsTab::MapsTab(QWidget *window, MapListModel &maps, BanlistModel &bans)
    : QObject(window), m_panel(new PictureBox(QStringLiteral("pctTab_1"), window)),
      m_strip(new PictureBox(QStringLiteral("pctFlexBut_3"), window)), m_mapList(&maps),
      m_model(&bans) {
    setObjectName(QStringLiteral("MapsTab"));
    placeTabParts(m_panel, m_strip, Layout::PanelLeftPlayersMaps, QStringLiteral("Maps/Bans"));
    buildPanel();

    m_cmdRetrieve = new ActionButton(QStringLiteral("cmdRetrieve_1"),
                                     QStringLiteral("Retrieve Settings"), m_strip);
    // Off until followSession ties it to the context.
    m_cmdRetrieve->setEnabled(false);
    // Centred in the strip: (5640 - 1720) / 2 = 1960 twips on the left, and 5640 - 1960 - 1720 =
    // 1960 on the right.
    Twips::place(m_cmdRetrieve, (Layout::StripWidth - 1720) / 2, Layout::StripButtonTop, 1720,
                 Layout::ButtonHeight);
}

void MapsTab::buildPanel() {
    Widgets::label(m_panel, QStringLiteral("label1_9"), QStringLiteral("Maps:"), 0, 0, 1500);
    m_lstMaps = new QListView(m_panel);
    m_lstMaps->setObjectName(QStringLiteral("lstMaps"));
    m_lstMaps->setModel(m_mapList);
    m_lstMaps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstMaps->setAccessibleName(QStringLiteral("Maps"));
    // The list is 2900 twips wide, leaving a 100-twip gap before the buttons that start at 3000.
    Twips::place(m_lstMaps, 0, 240, 2900, 2130);

    for (int i = 0; i < 3; ++i) {
        auto *button = new ActionButton(QStringLiteral("cmdAdminMaps_%1").arg(i),
                                        QString::fromLatin1(MapButtons[i].caption), m_panel);
        button->setToolTip(QString::fromLatin1(MapButtons[i].tooltip));
        // Off until followSession sees a monitored session.
        button->setEnabled(false);
        // Each button sits 450 twips below the last, at 240, 690 and 1140; its width 4240 - 3000 =
        // 1240 reaches the panel's right edge.
        Twips::place(button, 3000, 240 + i * 450, Layout::PanelWidth - 3000, Layout::ButtonHeight);
        m_mapButtons[i] = button;
    }

    m_banlistLabel = Widgets::label(m_panel, QStringLiteral("label1_10"),
                                    QStringLiteral("Banlist:"), 0, 2460, 2500);
    m_grid = Widgets::grid(m_panel, QStringLiteral("flexgridKicksBans"), QStringLiteral("Banlist"));
    m_grid->setModel(m_model);
    // The header is hidden, but its sections remain and are what setUpBanlistGrid sizes.
    m_grid->horizontalHeader()->hide();
    // The two columns are designed to fill the panel's width; a scroll bar for the last
    // pixel of the second one would only take room from the rows.
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid gets no context-menu event and none goes on to the panel; a right click still
    // arrives as a mouse press.
    m_grid->setContextMenuPolicy(Qt::PreventContextMenu);
    m_grid->setToolTip(QStringLiteral("Right Click on Banlist for Options"));
    // The grid runs from 2700 twips to the panel's bottom, 4950 - 2700 = 2250 twips high.
    Twips::place(m_grid, 0, 2700, Layout::PanelWidth, Layout::PanelHeight - 2700);

    m_mnuBanlist = new QMenu(m_panel);
    m_mnuBanlist->setObjectName(QStringLiteral("mnuBanlist"));
    m_mnuBanlist->setAccessibleName(QStringLiteral("Banlist actions"));
    m_mnuRemove = m_mnuBanlist->addAction(QStringLiteral("Remove"));
    m_mnuRemove->setObjectName(QStringLiteral("mnuRemove"));
    m_mnuClearBan = m_mnuBanlist->addAction(QStringLiteral("Clear Banlist"));
    m_mnuClearBan->setObjectName(QStringLiteral("mnuClearBan"));
}

void MapsTab::setUpBanlistGrid() {
    QHeaderView *header = m_grid->horizontalHeader();
    // The two columns take 2000 + 2250 = 4250 twips, ten more than the panel's 4240, so the last
    // one overhangs by a few pixels.
    header->resizeSection(BanlistModel::Address, Twips::toPixels(2000));
    header->resizeSection(BanlistModel::PlayerName, Twips::toPixels(2250));
}

ActionButton *MapsTab::cmdAdminMaps(int index) const {
    // An index outside 0..2 gives nullptr instead of reading past the array.
    return (index >= 0 && index < 3) ? m_mapButtons[index] : nullptr;
}

void MapsTab::followSession(const ServerContext &context) {
    // Connecting before reading the current value means no change is missed between the two.
    connect(&context, &ServerContext::retrieveAllowedChanged, m_cmdRetrieve, &QWidget::setEnabled);
    m_cmdRetrieve->setEnabled(context.retrieveAllowed());
    // The map buttons work while a server is monitored; what the chosen entry allows
    // narrows Change and Set Next from there.
    auto follow = [this, &context] {
        const bool monitoring = context.state() == ServerContext::SessionState::Monitoring;
        // All three buttons follow the state together; follow runs once at once so they start
        // right.
        for (ActionButton *button : m_mapButtons)
            button->setEnabled(monitoring);
    };
    connect(&context, &ServerContext::stateChanged, this, follow);
    follow();
}
