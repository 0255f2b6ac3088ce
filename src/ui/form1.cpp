/*
 * Builds and runs the main window. The constructor creates the server context first, then the four
 * tab pages, the tab and side buttons, the banner area and the controllers, each handed the
 * context, tabs and banner it works on, and wires their signals. load then runs Form_Load to fill
 * the grids, place and paint the panels, read settings and open the ban record. A tab switch shows
 * one page's panel and strip and sets the banner hint or picture for it, after asking the Options
 * tab about unsaved changes when the target is any other tab. Closing runs Form_Unload once, and
 * the destructor removes the parts that point into the context and the record before those go.
 */
#include "form1.h"

#include "actionbutton.h"
#include "admintab.h"
#include "anilabel.h"
#include "artwork.h"
#include "automsgwindow.h"
#include "banlistmenu.h"
#include "banner.h"
#include "colors.h"
#include "consolepanel.h"
#include "filelistbox.h"
#include "fonts.h"
#include "gamelauncher.h"
#include "imagelist.h"
#include "layout.h"
#include "mapcontrols.h"
#include "mapstab.h"
#include "monitorsession.h"
#include "optionstab.h"
#include "picturebox.h"
#include "playercounts.h"
#include "playerdisplay.h"
#include "playermenu.h"
#include "playerstab.h"
#include "settings/catalogue.h"
#include "settingseditor.h"
#include "tabbutton.h"
#include "twips.h"
#include "widgets.h"

#include "admin/banlistmodel.h"
#include "admin/playeractions.h"
#include "automsg/automessages.h"
#include "automsg/scheduler.h"
#include "console/bfcp.h"
#include "record/banrecord.h"
#include "server/servercontext.h"
#include "util/desktop.h"
#include "util/dialogs.h"
#include "util/guarded.h"
#include "util/strutil.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QTimer>

const QString form1::Title = QStringLiteral("VARN - Sentrel");
const QString form1::BanlistHint = QStringLiteral("Right Click on Banlist for Options");

Q_LOGGING_CATEGORY(lcRecordReport, "sentrel.ui.record")

namespace {

// Caption i goes to button i, whose group id and click index are also i, so the order must follow
// the tab index constants.
constexpr const char *TabCaptions[form1::TabCount] = {"Players", "Admin Settings", "Maps/Bans",
                                                      "Options"};

} // namespace

form1::form1(const Environment &env, QWidget *parent) : QWidget(parent), m_env(env) {
    setObjectName(QStringLiteral("form1"));
    // No accessible name of its own: assistive tools read the title, which names the
    // server while one is monitored.
    setWindowTitle(Title);
    setWindowIcon(QIcon(Artwork::windowIcon(64)));
    setFont(Fonts::font(Fonts::SansSerif, 8));
    setPalette(Colors::windowPalette(palette()));
    // The fixed design size is set before the frame below takes rect(), so the frame spans the
    // whole window.
    applyDesignSize();

    // The context, and with it the console session, exists from the start so that every
    // part can be handed it when built.
    m_context = new ServerContext(m_env, m_activeSettings, this);

    m_shape2 = new QFrame(this);
    m_shape2->setObjectName(QStringLiteral("Shape2"));
    m_shape2->setAccessibleName(QStringLiteral("Window frame"));
    m_shape2->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The frame lets mouse presses through to whatever lies under it.
    m_shape2->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_shape2->setGeometry(rect());

    const QRect bannerRect = Twips::rect(Layout::BannerLeft, Layout::BannerTop, Layout::BannerWidth,
                                         Layout::BannerHeight);
    // The banner images are made for the banner area's size at the screen's pixel ratio.
    m_images = new ImageList(bannerRect.size(), qApp->devicePixelRatio(), this);

    m_players = new PlayersTab(this);
    m_admin = new AdminTab(this);
    // The Maps tab is handed the context's map list and banlist, so the context must already
    // exist.
    m_maps = new MapsTab(this, *m_context->mapList(), *m_context->banlist());
    m_options = new OptionsTab(this, m_env, m_profile, m_profileList);
    buildTabButtons();
    m_counts = new PlayerCounts(this);
    buildSideButtons();
    buildBannerArea();

    m_tmrPause = new QTimer(this);
    m_tmrPause->setObjectName(QStringLiteral("tmrPause"));
    m_tmrPause->setInterval(100);
    // buildControllers dereferences m_banner, m_counts, m_cmdPause and the four tabs, so it runs
    // after the tab, side button and banner builders.
    buildControllers();
    connectProfiles();

    // The Players tab is the one the window opens with.
    for (PictureBox *box : {m_admin->panel(), m_admin->strip(), m_maps->panel(), m_maps->strip(),
                            m_options->panel(), m_options->strip()})
        box->hide();
    // The button is both checked, which the exclusive group keeps to one, and highlighted, which
    // cmdTAB_MouseDown maintains separately.
    m_tabButtons[PlayersTabIndex]->setChecked(true);
    m_tabButtons[PlayersTabIndex]->setHighlighted(true);
    // Lowered to the bottom of its siblings so the border is drawn behind every other child.
    m_shape2->lower();
}

form1::~form1() {
    // The auto-message window uses the profile and the context, which go before the
    // window's children.
    delete m_autoMsgWindow;
    // Nulled so that later checks of m_autoMsgWindow see no window.
    m_autoMsgWindow = nullptr;
    // The monitoring session goes before the console session it uses: a start still
    // waiting on the console then ends quietly when the console ends its waits.
    delete m_session;
    m_session = nullptr;
    // The record goes before the context and the banlist that point at it.
    m_context->setRecorder(nullptr);
    m_context->banlist()->setNotes(nullptr);
    m_record.reset();
}

std::unique_ptr<form1> form1::load(const Environment &env) {
    // Form_Load runs only on a fully constructed window, since it uses members that every builder
    // has set.
    auto window = std::make_unique<form1>(env);
    window->Form_Load();
    return window;
}

void form1::buildTabButtons() {
    m_tabGroup = new QButtonGroup(this);
    m_tabGroup->setObjectName(QStringLiteral("cmdTABGroup"));
    // Exclusive: checking one tab button unchecks the others.
    m_tabGroup->setExclusive(true);
    for (int i = 0; i < TabCount; ++i) {
        auto *button = new TabButton(QStringLiteral("cmdTAB_%1").arg(i),
                                     QString::fromLatin1(TabCaptions[i]), this);
        Twips::place(button, Layout::ColumnLeft, Layout::TabButtonTop + i * Layout::TabButtonPitch,
                     Layout::ColumnWidth, Layout::ButtonHeight);
        m_tabGroup->addButton(button, i);
        // The press highlights the button at once; the click then switches, and a refused switch
        // moves the highlight back to the shown tab.
        connect(button, &ActionButton::mouseDown, this, [this, i] { cmdTAB_MouseDown(i); });
        connect(button, &QPushButton::clicked, this, [this, i] { cmdTAB_Click(i); });
        m_tabButtons[i] = button;
    }
}

void form1::buildSideButtons() {
    m_cmdJoin = new ActionButton(QStringLiteral("cmdJoin"), QStringLiteral("Join"), this);
    m_cmdJoin->setToolTip(QStringLiteral("Join Server"));
    // Stays disabled until updateJoin sees a monitoring session with no retrieval running.
    m_cmdJoin->setEnabled(false);
    Twips::place(m_cmdJoin, Layout::ColumnLeft, Layout::JoinTop, Layout::ColumnWidth,
                 Layout::ButtonHeight);
    connect(m_cmdJoin, &QPushButton::clicked, this, &form1::cmdJoin_Click);

    m_cmdPause = new ActionButton(QStringLiteral("cmdPause"), QStringLiteral("Pause"), this);
    m_cmdPause->setToolTip(QStringLiteral("Pause Game"));
    // Checkable and disabled; no handler is connected here, and the button goes to MapControls in
    // buildControllers.
    m_cmdPause->setCheckable(true);
    m_cmdPause->setEnabled(false);
    m_cmdPause->setHoverTextColor(colorFromBgr(MapControls::RunningHoverColor));
    Twips::place(m_cmdPause, Layout::ColumnLeft, Layout::PauseTop, Layout::ColumnWidth,
                 Layout::ButtonHeight);
}

void form1::buildControllers() {
    m_context->setBanner(m_banner);
    m_context->setConsoleLog(m_admin);
    m_display = new PlayerDisplay(*m_context, *m_players, *m_counts, *m_banner, this);
    m_session = new MonitorSession(*m_context, *m_players, *m_display, *m_banner, this);
    m_settings = new SettingsEditor(*m_context, *m_admin, *m_maps, *m_banner, this);
    // The lambda holds the editor pointer, not the window, so the session calls the editor
    // directly.
    m_session->setRetrieveServerState(
        [settings = m_settings] { return settings->retrieveForStart(); });
    m_players->followSession(*m_context);
    m_admin->followSession(*m_context);
    m_maps->followSession(*m_context);
    m_mapControls = new MapControls(*m_context, *m_maps, *m_cmdPause, *m_counts->lblMap(), this);
    m_display->setMarkNextMap(
        [controls = m_mapControls](const QString &map) { controls->MarkNextMap(map); });
    m_consolePanel = new ConsolePanel(*m_context, *m_admin, *m_banner, this);
    m_actions = new PlayerActions(*m_context, *m_banner, this);
    // Reason r reads entry 2r−1 of txtMnuOpt: reason 1 takes entry 1, and reason 3 takes entry 5.
    m_playerMenu = new PlayerMenu(
        *m_context, *m_players, *m_actions,
        [this](int reason) { return m_profile.fields().txtMnuOpt[2 * reason - 1]; }, this);
    m_banlistMenu = new BanlistMenu(*m_maps, *m_actions, this);
    m_autoMessages = new AutoMessages(m_env, this);
    m_autoMsgScheduler = new AutoMsgScheduler(*m_context, *m_autoMessages, this);
    // A running countdown can be called off with a click on it or with Escape; Escape
    // belongs to the countdown only while one runs, and a text box that has a use for
    // Escape (the custom message panel's) takes it first.
    connect(m_banner, &Banner::messageClicked, m_actions, &PlayerActions::cancelCountdown);
    auto *cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancel->setObjectName(QStringLiteral("cancelCountdown"));
    // Enabled only while countdownRunningChanged last reported true, so at other times Escape
    // reaches the other widgets.
    cancel->setEnabled(false);
    connect(cancel, &QShortcut::activated, m_actions, &PlayerActions::cancelCountdown);
    connect(m_actions, &PlayerActions::countdownRunningChanged, cancel, &QShortcut::setEnabled);
    connect(m_actions, &PlayerActions::statusQueryRequested, m_session,
            &MonitorSession::queryWhenIdle);
    connect(m_actions, &PlayerActions::refreshRequested, m_session,
            &MonitorSession::refreshWhenIdle);
    connect(m_mapControls, &MapControls::mapCommandSent, m_session,
            &MonitorSession::followMapChange);

    connect(m_options->cmdAutoMsg(), &QPushButton::clicked, this, &form1::cmdAutoMsg_Click);
    connect(m_session, &MonitorSession::tabRequested, this, &form1::pressTab);
    connect(m_settings, &SettingsEditor::tabRequested, this, &form1::pressTab);
    // Join works while monitoring, and waits while the server's state is being read.
    const auto updateJoin = [this] {
        // Evaluated on every retrieval change and every state change, so the button follows both.
        m_cmdJoin->setEnabled(m_context->state() == ServerContext::SessionState::Monitoring &&
                              !m_context->retrievalRunning());
    };
    connect(m_context, &ServerContext::retrievalRunningChanged, this, updateJoin);
    connect(m_context, &ServerContext::windowTitleChanged, this, &QWidget::setWindowTitle);
    connect(m_context, &ServerContext::stateChanged, this, [this, updateJoin] {
        updateJoin();
        // Leaving the session also stops the Options tab's elapsed-time timer.
        if (m_context->state() == ServerContext::SessionState::NotConnected)
            m_options->tmrElapsedTime()->stop();
    });
}

void form1::buildBannerArea() {
    m_bannerArea = new PictureBox(QStringLiteral("pctFlexBut_1"), this);
    m_bannerArea->setAccessibleName(QStringLiteral("Status"));
    m_bannerArea->setBackColor(QColor(0x0c, 0x12, 0x1a));
    Twips::place(m_bannerArea, Layout::BannerLeft, Layout::BannerTop, Layout::BannerWidth,
                 Layout::BannerHeight);
    m_banner = new Banner(m_bannerArea, m_images, m_env.clock, this);
    // The Players hint is shown first because the window opens on that tab.
    m_banner->lblInfo()->setText(PlayersTab::PlayersHint);
    m_banner->setBackground(ImageList::Banner);

    m_cmdHelp =
        new ActionButton(QStringLiteral("cmdHelp"), QStringLiteral("Help File"), m_bannerArea);
    const int width = 1400;
    // Bottom right of the banner area with a 120-twip margin; it is shown only while the Options
    // tab is.
    Twips::place(m_cmdHelp, Layout::BannerWidth - width - 120,
                 Layout::BannerHeight - Layout::ButtonHeight - 120, width, Layout::ButtonHeight);
    m_cmdHelp->hide();
    connect(m_cmdHelp, &QPushButton::clicked, this, &form1::cmdHelp_Click);
}

QSize form1::designSize() const {
    return Twips::size(Layout::WindowWidth, Layout::WindowHeight);
}

void form1::applyDesignSize() {
    setFixedSize(designSize());
}

void form1::placePanelsAndStrips() {
    Twips::move(m_players->panel(), Layout::PanelLeftPlayersMaps, Layout::PanelTop);
    Twips::move(m_maps->panel(), Layout::PanelLeftPlayersMaps, Layout::PanelTop);
    Twips::move(m_options->panel(), Layout::PanelLeftAdminOptions, Layout::PanelTop);
    Twips::move(m_admin->panel(), Layout::PanelLeftAdminOptions, Layout::PanelTop);
    for (PictureBox *strip : {m_players->strip(), m_options->strip(), m_maps->strip()})
        Twips::move(strip, Layout::StripLeft, Layout::StripTop);
    m_shape2->move(0, 0);
}

void form1::paintBackdrops() {
    // The backdrop is rebuilt only when its pixel size differs from the window's at the current
    // ratio: a 600x400 window at ratio 2 needs a 1200x800 pixmap, and an unchanged size reuses the
    // cached one.
    if (m_backdrop.size() != size() * qApp->devicePixelRatio())
        m_backdrop = Artwork::windowBackground(size(), qApp->devicePixelRatio());
    for (PictureBox *panel :
         {m_players->panel(), m_maps->panel(), m_options->panel(), m_admin->panel()})
        PaintBackdrop(panel, m_backdrop);
    // The custom panel gets the Players panel's painted picture so it blends in when shown, and it
    // starts hidden.
    PaintBackdrop(m_players->pctCust(), m_players->panel()->picture());
    m_players->pctCust()->hide();
}

void form1::Form_Load() {
    // The grids are set up before the panels are placed and painted.
    m_players->setUpRosterGrid();
    m_admin->setUpSettingsGrid();
    m_maps->setUpBanlistGrid();
    buildSettingsCatalogues();
    applyDesignSize();
    placePanelsAndStrips();
    m_maps->mnuBanlist()->hide();
    m_players->mnuAction()->hide();
    paintBackdrops();
    readAppSettings();
    loadAutoMessages(Str::DropRight(currentProfileFile(), 4));
    // The pattern is set before the path, so the read that setPath triggers already uses *.cfg*.
    m_options->File1()->setPattern(QStringLiteral("*.cfg*"));
    m_options->File1()->setPath(m_env.programFolder);
    loadAutoMessageWindow();
    fillServerList();
    // The ban record opens after the banner and the Admin log exist, since its reports write to
    // both.
    openBanRecord();
    m_gameDirectory = GameLauncher::ReadGameDirectory(m_env);
    m_options->refreshUnit()->setText(QChar(0xAB) + QStringLiteral(" sec ") + QChar(0xBB));
}

void form1::openBanRecord() {
    // The record and its connections are made once; open runs on every call.
    if (!m_record) {
        BanRecord::Options options;
        options.clock = m_env.clock;
        m_record = std::make_unique<BanRecord>(options);
        connect(m_record.get(), &BanRecord::writeFailed, this,
                [this](const QString &reason, int waiting) {
                    // A write failure goes to the log as one line and to the banner as its first
                    // two lines, in the error scheme.
                    const QStringList lines = BanRecord::failureLines(reason, waiting);
                    reportRecord(lines.join(u' '), lines, true);
                });
        connect(m_record.get(), &BanRecord::caughtUp, this, [this](int caughtUp) {
            const QStringList lines = BanRecord::catchUpLines(caughtUp);
            reportRecord(lines.join(u' ').trimmed(), lines, false);
        });
    }
    const BanRecord::Opening opening = m_record->open(m_env.programFolder);
    // Also a record that could not be opened takes the actions: it keeps them in its
    // journal for the next start.
    m_context->setRecorder(m_record.get());
    m_context->banlist()->setNotes(m_record.get());
    // A journal problem is reported on its own, whether or not the record itself opened.
    if (!opening.journalProblem.isEmpty())
        reportRecord(opening.journalProblem,
                     {QStringLiteral("Ban Record"), QStringLiteral("Journal Unreadable")}, true);
    // An opened record needs no further report; the rest handles a damaged or otherwise
    // unavailable one.
    if (opening.opened())
        return;
    const bool damaged = opening.status == BanRecordStore::Opening::Status::Damaged;
    QString line = QStringLiteral("> No ban record: ") + opening.message;
    // When the file was moved aside, the log line names where, using the platform's path
    // separators.
    if (!opening.keptAside.isEmpty())
        line +=
            QStringLiteral("; the file was kept as ") + QDir::toNativeSeparators(opening.keptAside);
    m_admin->appendLine(line);
    runGuarded(m_banner->ShowStatusMessage(
                   QStringLiteral("Ban Record"),
                   damaged ? QStringLiteral("Damaged") : QStringLiteral("Unavailable"), 1, 3),
               QStringLiteral("ban record report"), lcRecordReport);
}

void form1::reportRecord(const QString &line, const QStringList &banner, bool error) {
    m_admin->appendLine(line);
    // QStringList::value gives an empty string for a missing index, so a one-line list leaves the
    // second banner line blank; error picks scheme 1.
    runGuarded(m_banner->ShowStatusMessage(banner.value(0), banner.value(1), error ? 1 : 0, 3),
               QStringLiteral("ban record report"), lcRecordReport);
}

void form1::Form_Activate() {
    applyDesignSize();
}

void form1::Form_Unload() {
    // Unload runs once even if the window receives several close events.
    if (m_unloaded)
        return;
    m_unloaded = true;
    writeAppSettings();
    closeStatusSocket();
    unloadAutoMessageWindow();
}

void form1::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // ActivationChange also fires on losing activation; only gaining it reapplies the fixed size.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void form1::closeEvent(QCloseEvent *event) {
    Form_Unload();
    event->accept();
}

void form1::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Painting before paintBackdrops has run builds the backdrop here.
    if (m_backdrop.isNull())
        m_backdrop = Artwork::windowBackground(size(), qApp->devicePixelRatio());
    p.drawPixmap(0, 0, m_backdrop);
}

BFCP *form1::BfCon() const {
    return m_context->BfCon();
}

QTimer *form1::tmrRefresh() const {
    return m_session->tmrRefresh();
}

ActionButton *form1::cmdTAB(int index) const {
    // Out-of-range indexes give null, which cmdTAB_MouseDown and pressTab test for.
    return (index >= 0 && index < TabCount) ? m_tabButtons[index] : nullptr;
}

bool form1::cmdTAB_Click(int index) {
    if (index < 0 || index >= TabCount)
        return false;
    // Only a move to a tab other than Options asks about unsaved option changes, and a refusal
    // keeps the current tab.
    if (index != OptionsTabIndex && !optionsChangedQuestion()) {
        // The press already marked the button asked for; the shown tab keeps the marks.
        const int shown = currentTab();
        cmdTAB_MouseDown(shown);
        m_tabButtons[shown]->setChecked(true);
        return false;
    }

    // Exactly one tab's panel and strip end up visible.
    m_players->panel()->setVisible(index == PlayersTabIndex);
    m_players->strip()->setVisible(index == PlayersTabIndex);
    m_admin->panel()->setVisible(index == AdminTabIndex);
    m_admin->strip()->setVisible(index == AdminTabIndex);
    m_maps->panel()->setVisible(index == MapsTabIndex);
    m_maps->strip()->setVisible(index == MapsTabIndex);
    m_options->panel()->setVisible(index == OptionsTabIndex);
    m_options->strip()->setVisible(index == OptionsTabIndex);

    m_display->setCurrentTab(index);
    QLabel *hint = m_banner->lblInfo();
    const bool bannerUp = !m_banner->lblMsg(0)->isHidden();
    switch (index) {
    case PlayersTabIndex:
        // A stored no-reply hint takes the place of the Players hint.
        hint->setText(m_players->noReplyHint().isEmpty() ? PlayersTab::PlayersHint
                                                         : m_players->noReplyHint());
        hint->setVisible(!bannerUp);
        m_cmdHelp->hide();
        break;
    case AdminTabIndex:
        hint->hide();
        m_cmdHelp->hide();
        m_admin->moveConsoleCaretToEnd();
        break;
    case MapsTabIndex:
        hint->hide();
        // The text is changed while hidden and shown only when no banner is up, with the plain
        // banner picture restored.
        hint->setText(BanlistHint);
        m_cmdHelp->hide();
        if (!bannerUp) {
            m_banner->setBackground(ImageList::Banner);
            hint->show();
        }
        break;
    case OptionsTabIndex:
        // The server list is re-read each time Options opens, and any banner is cleared for the
        // Options picture.
        fillServerList();
        m_banner->hideMessages();
        m_options->showExampleIdle();
        m_banner->setBackground(ImageList::BannerOptions);
        hint->hide();
        m_cmdHelp->show();
        break;
    }
    return true;
}

void form1::cmdTAB_MouseDown(int index) {
    for (ActionButton *button : m_tabButtons)
        button->setHighlighted(false);
    if (ActionButton *button = cmdTAB(index))
        button->setHighlighted(true);
}

void form1::pressTab(int index) {
    // A refused switch leaves everything as cmdTAB_Click restored it.
    if (!cmdTAB_Click(index))
        return;
    cmdTAB_MouseDown(index);
    if (ActionButton *button = cmdTAB(index))
        button->setChecked(true);
}

int form1::currentTab() const {
    // The shown tab is deduced from panel visibility, with Players as the fallback when the other
    // three are hidden.
    if (!m_admin->panel()->isHidden())
        return AdminTabIndex;
    if (!m_maps->panel()->isHidden())
        return MapsTabIndex;
    if (!m_options->panel()->isHidden())
        return OptionsTabIndex;
    return PlayersTabIndex;
}

void form1::cmdHelp_Click() {
    // An empty helpFolder falls back to the program folder, which the error message then names.
    const QString helpFolder = m_env.helpFolder.isEmpty() ? m_env.programFolder : m_env.helpFolder;
    const QDir folder(helpFolder);
    // readme.rtf is tried first, and readme.txt only when it cannot be opened.
    if (m_env.desktop->openFile(folder.filePath(QStringLiteral("readme.rtf"))))
        return;
    if (m_env.desktop->openFile(folder.filePath(QStringLiteral("readme.txt"))))
        return;
    // "The program's folder" means nothing to a user who did not install it: say which.
    m_env.dialogs->messageBox(
        QStringLiteral("Error Opening Readme.rtf & Readme.txt\r\n"
                       "Please Open them manually. They are located in the VARN Sentrel's "
                       "Folder.\r\n") +
            QDir::toNativeSeparators(helpFolder),
        QStringLiteral("VARN ERROR"), Dialogs::Icon::Critical);
}

void form1::cmdJoin_Click() {
    const auto [numPlayers, maxPlayers] = serverPlayerCounts();
    // The two option fields and the session's current player counts go to the launcher.
    GameLauncher::JoinGame(m_env, m_gameDirectory, m_options->txtOptions(0)->text(),
                           m_options->txtOptions(6)->text(), numPlayers, maxPlayers);
}

bool form1::optionsChangedQuestion() {
    return m_options->askToSaveChanges();
}

void form1::connectProfiles() {
    connect(&m_profile, &Profile::menuCaptionsChanged, this, [this](const MenuCaptions &captions) {
        for (auto it = captions.cbegin(); it != captions.cend(); ++it) {
            // Keys with no matching menu item are skipped.
            if (QAction *item = m_players->menuItem(it.key())) {
                QString caption = it.value();
                // A menu takes "&" for a shortcut mark; the caption means the character.
                item->setText(caption.replace(QLatin1Char('&'), QLatin1String("&&")));
            }
        }
    });
    // A changed refresh interval is passed straight to the session's refresh setting.
    connect(&m_profile, &Profile::refreshIntervalChanged, this,
            [this](int seconds) { m_session->setRefreshSeconds(seconds); });
    connect(&m_profileList, &ProfileList::mainWindowFocusRequested, this,
            [this] { setFocus(Qt::OtherFocusReason); });
    // The auto messages follow the server chosen in the list.
    connect(&m_profileList, &ProfileList::profileSelected, this, [this] {
        const QString name = m_profileList.selectedName();
        // Loading is skipped when the selected profile's messages are already loaded, so
        // reselecting the same name does not reload them.
        if (name != m_autoMessages->profileName())
            m_autoMessages->LoadAutoMessages(name);
    });
}

// --- The loading and closing steps ---------------------------------------------------------

void form1::buildSettingsCatalogues() {
    // The four page tables are built once, here rather than on the first page display.
    for (int page = 0; page < Settings::kPageCount; ++page)
        Settings::table(page);
}

void form1::readAppSettings() {
    m_appSettings.ReadAppSettings();
}

QString form1::currentProfileFile() const {
    return m_activeSettings.CurrentProfileFile;
}

void form1::loadAutoMessages(const QString &profileName) {
    m_autoMessages->LoadAutoMessages(profileName);
}

void form1::loadAutoMessageWindow() {
    // A second call keeps the existing window.
    if (m_autoMsgWindow)
        return;
    m_autoMsgWindow =
        new frmAutoMsg(this, *m_context, m_profile, *m_autoMessages, *m_autoMsgScheduler);
    // The Auto Msg button is enabled only while the window exists; unloadAutoMessageWindow
    // disables it again.
    m_options->cmdAutoMsg()->setEnabled(true);
}

QStringList form1::autoMessages() const {
    return m_autoMessages->messages();
}

void form1::cmdAutoMsg_Click() {
    if (!m_autoMsgWindow)
        return;
    // The server list behind Combo1 names the server whose fields are shown.
    m_autoMsgWindow->open(m_profileList.selectedName());
}

void form1::fillServerList() {
    // Both the config file list and the profile list are refreshed.
    m_options->File1()->Refresh();
    m_profileList.ListProfiles(QString());
}

void form1::writeAppSettings() {
    m_appSettings.WriteAppSettings();
}

void form1::closeStatusSocket() {
    m_session->closeStatusSocket();
}

void form1::unloadAutoMessageWindow() {
    if (!m_autoMsgWindow)
        return;
    // The button is disabled before the window goes, and deletion is deferred to the event loop
    // while the pointer is cleared at once.
    m_options->cmdAutoMsg()->setEnabled(false);
    m_autoMsgWindow->hide();
    m_autoMsgWindow->deleteLater();
    m_autoMsgWindow = nullptr;
}

std::pair<int, int> form1::serverPlayerCounts() const {
    return m_session->playerCounts();
}
