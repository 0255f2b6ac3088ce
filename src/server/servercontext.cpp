/*
 * Implements the shared controller context. The constructor creates the console session and both
 * list models as Qt children of the context, so they are destroyed with it. Each setter stores its
 * value and emits its signal only when the value actually changes. Session state, the status-cycle
 * flag and the retrieval flag all end in updateRetrieveAllowed, which recomputes the derived
 * permission and signals only when it flips.
 */
#include "servercontext.h"

#include "admin/banlistmodel.h"
#include "console/bfcp.h"
#include "maps/maplistmodel.h"

ServerContext::ServerContext(const Environment &env, ActiveSettings &settings, QObject *parent)
    : QObject(parent), m_env(env), m_settings(settings), m_bfcon(new BFCP(this)),
      m_mapList(new MapListModel(this)), m_banlist(new BanlistModel(this)) {
    setObjectName(QStringLiteral("ServerContext"));
    m_bfcon->setObjectName(QStringLiteral("BfCon"));
    m_mapList->setObjectName(QStringLiteral("lstMapsModel"));
    m_banlist->setObjectName(QStringLiteral("flexgridKicksBansModel"));
}

ServerContext::~ServerContext() = default;

void ServerContext::setServerStatus(const ServerStatus &status) {
    if (status == m_status)
        return;
    m_status = status;
    emit serverStatusChanged(m_status);
}

void ServerContext::setState(SessionState state) {
    if (state == m_state)
        return;
    // Clearing m_cycleOpen directly, instead of through setStatusCycleOpen, emits no
    // statusCycleEnded. Listeners of a stopped session learn of it from stateChanged alone.
    m_state = state;
    // A cycle under way when the session stops ends with it.
    if (state == SessionState::NotConnected)
        m_cycleOpen = false;
    emit stateChanged(state);
    updateRetrieveAllowed();
}

void ServerContext::setStatusCycleOpen(bool open) {
    if (open == m_cycleOpen)
        return;
    m_cycleOpen = open;
    if (open)
        emit statusCycleStarted();
    else
        emit statusCycleEnded();
    updateRetrieveAllowed();
}

void ServerContext::setRetrievalRunning(bool running) {
    if (running == m_retrievalRunning)
        return;
    m_retrievalRunning = running;
    emit retrievalRunningChanged(running);
    updateRetrieveAllowed();
}

bool ServerContext::retrieveAllowed() const {
    return m_state == SessionState::Monitoring && !m_cycleOpen && !m_retrievalRunning;
}

// m_retrieveAllowed holds the value last announced. For example, Monitoring with no cycle and no
// retrieval gives true; opening a cycle then gives false and exactly one
// retrieveAllowedChanged(false).
void ServerContext::updateRetrieveAllowed() {
    const bool allowed = retrieveAllowed();
    if (allowed == m_retrieveAllowed)
        return;
    m_retrieveAllowed = allowed;
    emit retrieveAllowedChanged(allowed);
}

void ServerContext::setWindowTitle(const QString &title) {
    if (title == m_title)
        return;
    m_title = title;
    emit windowTitleChanged(title);
}
