/*
 * Drives the Admin tab's settings grid and the reading and applying of server settings over the
 * console. The constructor attaches a SettingsGridModel over m_values and a SettingsDelegate to
 * the admin tab's grid, and connectControls routes the tabs' buttons and the grid and delegate
 * signals here. RetrieveServerState reads two command batches, the map list and the banlist,
 * enabling each page button as its values are stored, and then sends a rules query whose reply is
 * shown later. Edits collect in m_values.pending until Apply sends them or Cancel drops them.
 * After each await the coroutines check a QPointer to this object, and m_detached stops grid work
 * once the admin tab is gone.
 */
#include "settingseditor.h"

#include "admin/banlistmodel.h"
#include "maps/maplistmodel.h"

#include "actionbutton.h"
#include "admintab.h"
#include "banner.h"
#include "imagelist.h"
#include "mapstab.h"
#include "settingsdelegate.h"
#include "settingsgridmodel.h"
#include "tabindex.h"

#include "console/bfcp.h"
#include "server/servercontext.h"
#include "settings/apply.h"
#include "settings/catalogue.h"
#include "settings/retrieval.h"
#include "settings/roundcount.h"
#include "settings/rulesquery.h"
#include "settings/valuerules.h"
#include "util/clock.h"
#include "util/consolelog.h"
#include "util/dialogs.h"
#include "util/guarded.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QTime>

#include <exception>

// Category passed to runGuarded for each task and used for the reconnect message.
Q_LOGGING_CATEGORY(lcSettings, "sentrel.settings")

namespace {

// The break that log texts are split on; the failure lines written here start with it.
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// The model, delegate and rules query are children of this object and are deleted with it.
SettingsEditor::SettingsEditor(ServerContext &context, AdminTab &admin, MapsTab &maps,
                               Banner &banner, QObject *parent)
    : QObject(parent), m_context(context), m_admin(admin), m_maps(maps), m_banner(banner),
      m_model(new SettingsGridModel(m_values, this)),
      m_delegate(new SettingsDelegate(*m_model, context.dialogs(), this)),
      m_rules(new RulesQuery(context.clock(), this)) {
    setObjectName(QStringLiteral("SettingsEditor"));
    m_model->setObjectName(QStringLiteral("flexgridAdminModel"));
    // The tab takes the model and delegate before its grid is fetched, because connectControls
    // uses the grid's selection model and needs the model already attached.
    m_admin.attachSettings(m_model, m_delegate);
    m_grid = m_admin.flexgridAdmin();
    connectControls();
    // The window takes its tabs down before this controller: from then on the grid's
    // events and signals must not reach code that reads the tabs.
    connect(&m_admin, &QObject::destroyed, this, [this] {
        m_detached = true;
        // The event filter, the grid's signals and the selection signals are all cut here.
        // m_detached makes the remaining handlers return early.
        m_grid->removeEventFilter(this);
        m_grid->disconnect(this);
        if (QItemSelectionModel *selection = m_grid->selectionModel())
            selection->disconnect(this);
    });
}

SettingsEditor::~SettingsEditor() = default;

void SettingsEditor::connectControls() {
    // Both Retrieve buttons lead to one handler: index 0 comes from the Admin tab, and index 1
    // from the Maps tab, which switches tabs around the read.
    connect(m_admin.cmdRetrieve(), &QAbstractButton::clicked, this,
            [this] { runGuarded(cmdRetrieve_Click(0), QStringLiteral("retrieve"), lcSettings); });
    connect(m_maps.cmdRetrieve(), &QAbstractButton::clicked, this,
            [this] { runGuarded(cmdRetrieve_Click(1), QStringLiteral("retrieve"), lcSettings); });
    connect(m_admin.settingsPages(), &QButtonGroup::idClicked, this, [this](int page) {
        runGuarded(cmdAdminSettings_Click(page), QStringLiteral("page display"), lcSettings);
    });
    connect(m_admin.cmdApplySettings(), &QAbstractButton::clicked, this,
            [this] { runGuarded(cmdApplySettings_Click(), QStringLiteral("apply"), lcSettings); });
    connect(m_admin.cmdCancelSettings(), &QAbstractButton::clicked, this,
            &SettingsEditor::cmdCancelSettings_Click);
    connect(m_rules, &RulesQuery::replyArrived, this, &SettingsEditor::wsckRules_DataArrival);

    QTableView *grid = m_admin.flexgridAdmin();
    // Any key press on the current cell opens its editor.
    grid->setEditTriggers(QAbstractItemView::AnyKeyPressed);
    grid->installEventFilter(this);
    // A press anywhere on a row, even on its caption, edits that row's value cell and shows the
    // row's help.
    connect(grid, &QAbstractItemView::pressed, this, [this, grid](const QModelIndex &index) {
        const QModelIndex value = m_model->index(index.row(), SettingsGridModel::Value);
        grid->setCurrentIndex(value);
        grid->edit(value);
        showHelp(index.row());
    });
    // While a cell is edited, the mouse passing over other rows leaves the help alone.
    connect(grid, &QAbstractItemView::entered, this, [this](const QModelIndex &index) {
        if (!m_gridEditing && index.isValid())
            showHelp(index.row());
    });
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    showHelp(current.row());
            });
    connect(m_delegate, &SettingsDelegate::editStarted, this, [this] {
        if (m_detached)
            return;
        m_gridEditing = true;
        m_admin.cmdApplySettings()->setEnabled(true);
        m_admin.cmdCancelSettings()->setEnabled(true);
    });
    // The editing flag clears at once. The button update is queued so that it runs after the view
    // has finished closing the editor.
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this,
            [this] { m_gridEditing = false; });
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this,
            &SettingsEditor::updateApplyCancel, Qt::QueuedConnection);
    // Enter moves the current cell to the next row's value. The delegate asks for this only when a
    // next row exists.
    connect(m_delegate, &SettingsDelegate::advanceRequested, this, [this, grid](int row) {
        grid->setCurrentIndex(m_model->index(row + 1, SettingsGridModel::Value));
    });

    // Once the session ends, any open rules query is closed.
    connect(&m_context, &ServerContext::stateChanged, this, [this](ServerContext::SessionState s) {
        if (s == ServerContext::SessionState::NotConnected)
            m_rules->close();
    });
}

bool SettingsEditor::eventFilter(QObject *watched, QEvent *event) {
    // The cursor stays in the value column: Left would take it to the captions.
    if (!m_detached && watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Left)
        return true;
    return QObject::eventFilter(watched, event);
}

void SettingsEditor::log(const QString &text) {
    // Without a console log the texts are dropped.
    ConsoleLog *console = m_context.consoleLog();
    if (!console)
        return;
    // The texts are written as lines each preceded by a line break, which the log's
    // own line does.
    QString rest = text;
    // Only one leading break is removed. Example: "\r\nA\r\nB" gives lines A and B, while
    // "\r\n\r\nA" gives an empty line and then A.
    if (rest.startsWith(kCrLf))
        rest.remove(0, kCrLf.size());
    for (const QString &line : rest.split(kCrLf))
        console->appendLine(line);
}

void SettingsEditor::showHelp(int row) {
    if (m_detached)
        return;
    // A row with no catalogue entry leaves the help text as it was.
    const Settings::SettingEntry *e = Settings::entry(m_model->page(), row);
    if (e)
        m_admin.txtAdminHelp()->setPlainText(Settings::helpBoxText(*e));
}

void SettingsEditor::updateApplyCancel() {
    if (m_detached)
        return;
    // Apply and Cancel are usable exactly while changes are waiting.
    const bool pending = !m_values.pending.isEmpty();
    m_admin.cmdApplySettings()->setEnabled(pending);
    m_admin.cmdCancelSettings()->setEnabled(pending);
}

void SettingsEditor::pressPageButton(int page) {
    for (int i = 0; i < AdminTab::PageCount; ++i)
        m_admin.cmdAdminSettings(i)->setHighlighted(i == page);
    // The null check covers a page index that has no button.
    if (ActionButton *button = m_admin.cmdAdminSettings(page))
        button->setChecked(true);
}

void SettingsEditor::releasePageButtons() {
    QButtonGroup *group = m_admin.settingsPages();
    // An exclusive group keeps one button checked, so exclusivity is lifted while every button is
    // unchecked and then restored.
    group->setExclusive(false);
    for (int i = 0; i < AdminTab::PageCount; ++i) {
        m_admin.cmdAdminSettings(i)->setChecked(false);
        m_admin.cmdAdminSettings(i)->setHighlighted(false);
    }
    group->setExclusive(true);
}

void SettingsEditor::setPageButtonsEnabled(bool enabled) {
    for (int i = 0; i < AdminTab::PageCount; ++i)
        m_admin.cmdAdminSettings(i)->setEnabled(enabled);
}

void SettingsEditor::enterBusy() {
    // Marks the retrieval in the context and saves the hint line's text for leaveBusy. It then
    // shows the retrieving caption and disables and empties the grid.
    m_context.setRetrievalRunning(true);
    m_banner.hideMessages();
    m_banner.setBackground(ImageList::Banner);
    m_hintBeforeRetrieval = m_banner.lblInfo()->text();
    m_banner.lblInfo()->setText(QString::fromLatin1(Settings::kRetrievingCaption));
    m_banner.lblInfo()->show();
    m_admin.flexgridAdmin()->setEnabled(false);
    m_model->clear();
}

void SettingsEditor::leaveBusy() {
    m_admin.flexgridAdmin()->setEnabled(true);
    m_banner.hideMessages();
    m_banner.lblInfo()->hide();
    // The caption goes with the retrieval: the line is shown again later by others
    // (Stop, a refresh), which expect their own text in it. A tab chosen meanwhile has
    // put its own there already.
    if (m_banner.lblInfo()->text() == QLatin1String(Settings::kRetrievingCaption))
        m_banner.lblInfo()->setText(m_hintBeforeRetrieval);
    // The flags clear last, after the screen is restored.
    m_retrieving = false;
    m_context.setRetrievalRunning(false);
}

void SettingsEditor::failRetrieval() {
    // After a failure no page can be chosen: the buttons are unchecked and disabled, the failure
    // is logged, and then the busy state ends.
    releasePageButtons();
    setPageButtonsEnabled(false);
    log(kCrLf + QString::fromLatin1(Settings::kRetrieveFailedLine));
    leaveBusy();
}

bool SettingsEditor::sessionGone() const {
    return m_context.state() == ServerContext::SessionState::NotConnected;
}

QCoro::Task<QStringList> SettingsEditor::sendBatch(QStringList commands) {
    // self tells whether this object still exists after an await; members are read only when it
    // does.
    QPointer<SettingsEditor> self(this);
    BFCP *console = m_context.BfCon();
    QStringList replies = co_await console->SendCommandEx(commands);
    // A map change or restart closes every console connection: renew it once and ask
    // again, unless the session was stopped meanwhile.
    if (self && replies.isEmpty() && !m_reconnected && !sessionGone() && !console->isConnected()) {
        m_reconnected = true;
        qCDebug(lcSettings) << "connection closed; renewing it once";
        const bool renewed = co_await ReconnectConsole(console);
        // If the renewal fails or the session ended meanwhile, the empty replies are returned as
        // they came.
        if (renewed && self && !sessionGone())
            replies = co_await console->SendCommandEx(commands);
    }
    co_return replies;
}

QCoro::Task<BFCP::Listing> SettingsEditor::sendListing(QString command) {
    QPointer<SettingsEditor> self(this);
    BFCP *console = m_context.BfCon();
    BFCP::Listing reply = co_await console->SendListing(command);
    // A listing only reads, so asking again after a renewal changes nothing on the server.
    if (self && reply.status == BFCP::Listing::Status::NoReply && !m_reconnected &&
        !sessionGone() && !console->isConnected()) {
        m_reconnected = true;
        const bool renewed = co_await ReconnectConsole(console);
        if (renewed && self && !sessionGone())
            reply = co_await console->SendListing(command);
    }
    co_return reply;
}

// Returns false at once while another retrieval runs, false if this object went away or any step
// failed, and true only after both batches and both listings were read.
QCoro::Task<bool> SettingsEditor::RetrieveServerState() {
    if (m_retrieving)
        co_return false;
    QPointer<SettingsEditor> self(this);
    m_retrieving = true;
    m_reconnected = false;
    // The Server and FF values are cleared before their batch is read again.
    m_values.resetPage(Settings::ServerPage);
    m_values.resetPage(Settings::FFPage);
    enterBusy();
    log(Settings::retrievalHeader(m_context.clock()->localTime().time(),
                                  m_context.serverStatus().MapName));
    // The map list is emptied at once, so no earlier maps show during the read.
    fillMapList({});
    // Until its reply is read the banlist is not known, whatever it showed before.
    m_context.banlist()->setUnshown(BanlistModel::Coverage::NotRead);
    setPageButtonsEnabled(false);

    BFCP *console = m_context.BfCon();
    // The console connection is renewed before anything is sent.
    const bool renewed = co_await ReconnectConsole(console);
    if (!self)
        co_return false;
    if (!renewed) {
        failRetrieval();
        co_return false;
    }

    const QStringList first = co_await sendBatch(Settings::firstQueryBatch());
    if (!self)
        co_return false;
    if (!Settings::storeFirstBatchReplies(m_values, first)) {
        failRetrieval();
        co_return false;
    }
    // Each page's button is enabled as soon as its values are stored and logged, and the Server
    // page's button is also pressed.
    log(Settings::pageLog(m_values, Settings::ServerPage));
    m_admin.cmdAdminSettings(Settings::ServerPage)->setEnabled(true);
    pressPageButton(Settings::ServerPage);
    log(Settings::pageLog(m_values, Settings::FFPage));
    m_admin.cmdAdminSettings(Settings::FFPage)->setEnabled(true);

    const QStringList second = co_await sendBatch(Settings::secondQueryBatch());
    if (!self)
        co_return false;
    if (!Settings::storeSecondBatchReplies(m_values, second)) {
        failRetrieval();
        co_return false;
    }
    log(Settings::pageLog(m_values, Settings::MiscPage));
    m_admin.cmdAdminSettings(Settings::MiscPage)->setEnabled(true);
    log(Settings::pageLog(m_values, Settings::VotePage));
    m_admin.cmdAdminSettings(Settings::VotePage)->setEnabled(true);

    // No reply means the console was lost: an empty list shown for it would say that the
    // server has no maps or no bans. A list too long to show is said so, and the rest of
    // what was read stays usable.
    using Listing = BFCP::Listing;
    const Listing maps = co_await sendListing(QString::fromLatin1(Settings::kListMapsCommand));
    if (!self)
        co_return false;
    if (maps.status == Listing::Status::NoReply) {
        failRetrieval();
        co_return false;
    }
    // A list that is too long is still parsed from the text that arrived.
    if (maps.status == Listing::Status::TooLong)
        log(kCrLf + QString::fromLatin1(Settings::kMapListTooLongLine));
    fillMapList(Settings::parseMapList(maps.text));
    const Listing bans = co_await sendListing(QString::fromLatin1(Settings::kListBansCommand));
    if (!self)
        co_return false;
    if (bans.status == Listing::Status::NoReply) {
        failRetrieval();
        co_return false;
    }
    if (bans.status == Listing::Status::TooLong) {
        log(kCrLf + QString::fromLatin1(Settings::kBanlistTooLongLine));
        m_context.banlist()->setUnshown(BanlistModel::Coverage::TooLong);
    } else {
        fillBanlist(Settings::parseBanlist(bans.text));
    }

    // The page buttons become usable only after both listings. The rules query goes out after the
    // busy state ends, and wsckRules_DataArrival handles its reply.
    setPageButtonsEnabled(true);
    leaveBusy();
    m_rules->SendRulesQuery(console->Hostname(), m_context.environment().queryPort);
    co_return true;
}

void SettingsEditor::fillMapList(const QStringList &maps) {
    m_context.mapList()->setEntries(mapEntriesFor(maps));
}

void SettingsEditor::fillBanlist(const QList<QStringList> &rows) {
    // The heading over the grid follows the model (see BanlistModel::heading).
    m_context.banlist()->setEntries(banEntriesFor(rows));
}

// Shows a page when the model has its values, otherwise offers a retrieval. Example: a click on a
// page with nothing read disables the page buttons and asks. Yes starts a read, and on success
// shows the Server page with mayRetry false. If that still fails, the buttons are disabled and
// nothing more is asked.
QCoro::Task<> SettingsEditor::cmdAdminSettings_Click(int page, bool mayRetry) {
    // Page ids outside the range are ignored.
    if (page < 0 || page >= Settings::kPageCount)
        co_return;
    QPointer<SettingsEditor> self(this);
    // Showing a page clears the editing flag, so the help follows the mouse again.
    m_gridEditing = false;
    if (m_model->showPage(page)) {
        m_currentPage = page;
        pressPageButton(page);
        QTableView *grid = m_admin.flexgridAdmin();
        // The connection type is the Server page's current cell; elsewhere the first row.
        const int row = page == Settings::ServerPage ? Settings::kConnectionTypeRow : 0;
        grid->setCurrentIndex(m_model->index(row, SettingsGridModel::Value));
        co_return;
    }
    setPageButtonsEnabled(false);
    const Dialogs::Answer answer =
        mayRetry ? m_context.dialogs()->messageBox(QString::fromLatin1(kRetrieveErrorQuestion),
                                                   QString::fromLatin1(kRetrieveErrorTitle),
                                                   Dialogs::Icon::None, Dialogs::Buttons::YesNo)
                 : Dialogs::Answer::No;
    if (answer != Dialogs::Answer::Yes)
        co_return;
    // One retry per click: a page that still cannot be shown is not asked about again.
    const bool read = co_await RetrieveServerState();
    if (self && read)
        co_await cmdAdminSettings_Click(Settings::ServerPage, false);
}

QCoro::Task<> SettingsEditor::cmdApplySettings_Click() {
    // A second Apply while changes are being sent is ignored.
    if (m_applying)
        co_return;
    QPointer<SettingsEditor> self(this);
    Dialogs *dialogs = m_context.dialogs();
    // The send repeats while the outcome fails and the answer is Yes. pending is read again on
    // each pass, so a pass with nothing left shows the no-changes message instead.
    while (true) {
        if (m_values.pending.isEmpty()) {
            dialogs->messageBox(QString::fromLatin1(Settings::kNoChangesMessage),
                                QString::fromLatin1(Settings::kNoChangesTitle),
                                Dialogs::Icon::Information, Dialogs::Buttons::Ok);
            updateApplyCancel();
            co_return;
        }
        m_applying = true;
        m_reconnected = false;
        log(Settings::applyHeader(m_context.clock()->localTime().time()));
        // A copy of pending is sent, so readApplyOutcome compares against exactly what went out.
        const QList<Settings::PendingChange> sent = m_values.pending;
        const Settings::ApplyExchange exchange = co_await Settings::sendChanges(&m_context, sent);
        if (!self)
            co_return;
        m_applying = false;
        const Settings::ApplyResult result = Settings::readApplyOutcome(m_values, sent, exchange);
        log(result.log);
        if (result.ok)
            break;
        const Dialogs::Answer again =
            dialogs->messageBox(QString::fromLatin1(Settings::kApplyFailedQuestion),
                                QString::fromLatin1(Settings::kApplyFailedTitle),
                                Dialogs::Icon::Question, Dialogs::Buttons::YesNo);
        if (again != Dialogs::Answer::Yes)
            co_return;
    }
    // After a successful apply the current page is shown again, with its retry offer if the page
    // cannot be shown.
    co_await cmdAdminSettings_Click(m_currentPage);
    if (self)
        updateApplyCancel();
}

void SettingsEditor::cmdCancelSettings_Click() {
    // Every pending change is dropped and the current page is shown again.
    m_values.pending.clear();
    updateApplyCancel();
    runGuarded(cmdAdminSettings_Click(m_currentPage), QStringLiteral("page display"), lcSettings);
}

QCoro::Task<> SettingsEditor::cmdRetrieve_Click(int index) {
    // Ignored while a retrieval runs or while the context does not allow one.
    if (m_retrieving || !m_context.retrieveAllowed())
        co_return;
    QPointer<SettingsEditor> self(this);
    m_model->clear();
    // From the Maps tab, the Admin tab is requested for the read. The Maps tab is requested again
    // afterwards, whether the read succeeded or not.
    if (index == 1)
        emit tabRequested(TabIndex::Admin);
    const bool read = co_await RetrieveServerState();
    if (!self)
        co_return;
    // A failed retrieval has said so in the log; showing its partial values would only
    // ask about them again.
    if (read && index == 0)
        co_await cmdAdminSettings_Click(Settings::ServerPage);
    if (self && index == 1)
        emit tabRequested(TabIndex::Maps);
}

// The same read as a Retrieve click, without the tab switching or the retrieveAllowed check.
QCoro::Task<> SettingsEditor::retrieveForStart() {
    QPointer<SettingsEditor> self(this);
    const bool read = co_await RetrieveServerState();
    if (self && read)
        co_await cmdAdminSettings_Click(Settings::ServerPage);
}

void SettingsEditor::wsckRules_DataArrival(const QByteArray &datagram) {
    // The reply is stored in every case; only the page display waits while a retrieval runs.
    Settings::storeRulesReply(m_values, datagram);
    // A page display in a retrieval that is reading again would show half-read values.
    if (m_retrieving)
        return;
    runGuarded(cmdAdminSettings_Click(Settings::ServerPage), QStringLiteral("page display"),
               lcSettings);
}
