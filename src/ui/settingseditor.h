#pragma once

#include "console/bfcp.h"
#include "settings/settingsvalues.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QStringList>

class AdminTab;
class Banner;
class MapsTab;
class QByteArray;
class RulesQuery;
class QTableView;
class ServerContext;
class SettingsDelegate;
class SettingsGridModel;

Q_DECLARE_LOGGING_CATEGORY(lcSettings)

// The server's settings on the Admin Settings tab, and the server's state behind the
// Maps/Bans tab: reading all of it over the console (RetrieveServerState, with the
// round count from the rules query wsckRules), the four settings pages in the grid with
// their help box and in-cell editors, and Apply, Cancel and both Retrieve buttons.
//
// The controller owns the settings values, the grid's model and delegate and the rules
// socket; it reports through the context's console log and dialogs.
class SettingsEditor : public QObject {
    Q_OBJECT
public:
    // Everything handed in must outlive the controller.
    SettingsEditor(ServerContext &context, AdminTab &admin, MapsTab &maps, Banner &banner,
                   QObject *parent = nullptr);
    ~SettingsEditor() override;

    SettingsValues &values() { return m_values; }
    SettingsGridModel *model() const { return m_model; }
    SettingsDelegate *delegate() const { return m_delegate; }
    RulesQuery *wsckRules() const { return m_rules; }
    int CurrentSettingsPage() const { return m_currentPage; }
    bool retrieving() const { return m_retrieving; }

    // Reads the settings of the four pages, the map list and the banlist, then asks for
    // the round count. True when every reply was read (a list too long to show counts as
    // read: it is said so in the log and the banlist's heading); a failure is logged once
    // and leaves the window usable.
    QCoro::Task<bool> RetrieveServerState();
    // The page display. A value that cannot be shown asks whether to read the server's
    // state again; mayRetry false answers that question with No.
    QCoro::Task<> cmdAdminSettings_Click(int page, bool mayRetry = true);
    QCoro::Task<> cmdApplySettings_Click();
    void cmdCancelSettings_Click();
    // 0 the Admin Settings tab's button, 1 the Maps/Bans tab's.
    QCoro::Task<> cmdRetrieve_Click(int index);
    // The start's tenth step: the retrieval, then the Server page.
    QCoro::Task<> retrieveForStart();

    void wsckRules_DataArrival(const QByteArray &datagram);

signals:
    // The Maps/Bans Retrieve shows the Admin Settings tab while it reads, then its own.
    void tabRequested(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectControls();
    void log(const QString &text);
    void enterBusy();
    void leaveBusy();
    void failRetrieval();
    void pressPageButton(int page);
    void releasePageButtons();
    void setPageButtonsEnabled(bool enabled);
    void updateApplyCancel();
    void showHelp(int row);
    QCoro::Task<QStringList> sendBatch(QStringList commands);
    QCoro::Task<BFCP::Listing> sendListing(QString command);
    bool sessionGone() const;

    // The two lists of the Maps/Bans tab.
    void fillMapList(const QStringList &maps);
    void fillBanlist(const QList<QStringList> &rows);

    ServerContext &m_context;
    AdminTab &m_admin;
    MapsTab &m_maps;
    Banner &m_banner;
    SettingsValues m_values;
    SettingsGridModel *m_model;
    SettingsDelegate *m_delegate;
    RulesQuery *m_rules;
    int m_currentPage = 0;
    bool m_retrieving = false;
    bool m_applying = false;
    bool m_gridEditing = false;
    // The hint line's text when the retrieval put its caption there.
    QString m_hintBeforeRetrieval;
    QTableView *m_grid = nullptr;
    bool m_detached = false;
    // A retrieval or apply reconnects at most once when it finds the connection closed.
    bool m_reconnected = false;
};
