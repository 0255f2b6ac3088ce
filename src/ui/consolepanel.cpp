#include "consolepanel.h"

#include "admintab.h"
#include "anilabel.h"
#include "banner.h"
#include "imagelist.h"

#include "admin/broadcast.h"
#include "admin/playeractions.h"
#include "server/servercontext.h"
#include "util/guarded.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPointer>

#include <exception>

Q_LOGGING_CATEGORY(lcConsolePanel, "sentrel.console.panel")

const QString ConsolePanel::Hint = QStringLiteral("Broadcast a Message to the Server");
// Spelled as the program has always written it.
const QString ConsolePanel::FailureLine = QStringLiteral("Error: Unable to broadcase message.");

namespace {} // namespace

ConsolePanel::ConsolePanel(ServerContext &context, AdminTab &tab, Banner &banner, QObject *parent)
    : QObject(parent), m_context(context), m_tab(tab), m_banner(banner) {
    setObjectName(QStringLiteral("ConsolePanel"));
    m_input = m_tab.consoleInput();
    m_log = m_tab.consoleLog();
    m_bannerAlive = &m_banner;
    m_info = m_banner.lblInfo();
    m_input->installEventFilter(this);
    m_log->installEventFilter(this);
}

bool ConsolePanel::eventFilter(QObject *watched, QEvent *event) {
    if (!m_bannerAlive || !m_info || (watched != m_input && watched != m_log))
        return QObject::eventFilter(watched, event);
    const int index = watched == m_input ? 1 : 0;
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (index != 1)
            break;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up)
            runGuarded(txtConsole_KeyDown(index, KeyUp), QStringLiteral("send"), lcConsolePanel);
        else if (key == Qt::Key_Return || key == Qt::Key_Enter)
            runGuarded(txtConsole_KeyDown(index, KeyEnter), QStringLiteral("send"), lcConsolePanel);
        break;
    }
    case QEvent::FocusIn:
        txtConsole_GotFocus(index);
        break;
    case QEvent::FocusOut:
        txtConsole_LostFocus(index);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QCoro::Task<> ConsolePanel::txtConsole_KeyDown(int index, int keyCode) {
    if (index != 1)
        co_return;
    if (keyCode == KeyUp) {
        QLineEdit *input = m_tab.consoleInput();
        input->setText(m_lastMessage);
        input->setCursorPosition(int(input->text().size()));
    } else if (keyCode == KeyEnter) {
        co_await send();
    }
}

QCoro::Task<> ConsolePanel::send() {
    const QPointer<ConsolePanel> self(this);
    const QString text = m_tab.consoleInput()->text();
    if (text.isEmpty())
        co_return;
    m_lastMessage = text;
    // The broadcast reconnects and sends again itself, a bounded number of times, and
    // only what certainly did not reach the server; its report is final.
    const CommandOutcome outcome = co_await BroadcastMessage(m_context.BfCon(), text);
    if (!self)
        co_return;
    // The log shows the text as typed; what went out had its quotes neutralised.
    const QString command = QStringLiteral("game.sayall \"") + text + QLatin1Char('"');
    if (outcome == CommandOutcome::Done) {
        m_tab.appendLine(QStringLiteral("> ") + command);
        // Only the text that was sent leaves the box; a new one typed meanwhile stays.
        if (m_tab.consoleInput()->text() == text)
            m_tab.consoleInput()->clear();
        co_await m_banner.ShowStatusMessage(QStringLiteral("Message Sent"), QString(), 0, 2);
    } else if (outcome == CommandOutcome::Unknown) {
        // The players may have seen it: the text stays for the administrator to judge,
        // and is not sent again.
        m_tab.appendLine(QString::fromLatin1(PlayerAdmin::kNoReplyTo) + command);
        co_await m_banner.ShowStatusMessage(QStringLiteral("Message Sent"),
                                            QString::fromLatin1(PlayerAdmin::kNoReply), 1, 3);
    } else {
        co_await m_banner.ShowStatusMessage(QStringLiteral("Unable to"),
                                            QStringLiteral("Send Message"), 1, 2);
        if (!self)
            co_return;
        m_tab.appendLine(FailureLine);
    }
    if (self)
        m_tab.moveConsoleCaretToEnd();
}

void ConsolePanel::txtConsole_GotFocus(int) {
    m_banner.setBackground(ImageList::Banner);
    m_banner.hideMessages();
    QLabel *info = m_banner.lblInfo();
    info->setText(Hint);
    info->show();
}

void ConsolePanel::txtConsole_LostFocus(int) {
    if (m_info)
        m_info->hide();
}
