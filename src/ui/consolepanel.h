#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

class AdminTab;
class Banner;
class QLabel;
class QWidget;
class ServerContext;

// The console panel of the Admin Settings tab: a line typed into txtConsole(1) goes to
// all players when Enter is pressed, the Up arrow brings the last one back, and every
// send is written to the log txtConsole(0). While either box has the focus the banner
// area shows what the panel is for.
class ConsolePanel : public QObject {
    Q_OBJECT
public:
    // Everything handed in must outlive the panel.
    ConsolePanel(ServerContext &context, AdminTab &tab, Banner &banner, QObject *parent = nullptr);

    static const QString Hint;
    static const QString FailureLine;

    // Index 1 is the input box; key codes as the design numbers them (Up 38, Enter 13).
    static constexpr int KeyUp = 38;
    static constexpr int KeyEnter = 13;
    QCoro::Task<> txtConsole_KeyDown(int index, int keyCode);
    void txtConsole_GotFocus(int index);
    void txtConsole_LostFocus(int index);

    QString LastConsoleMessage() const { return m_lastMessage; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> send();

    ServerContext &m_context;
    AdminTab &m_tab;
    Banner &m_banner;
    QString m_lastMessage;
    // The boxes and the hint line are watched until they go, which may be after the tab
    // and banner objects while the window comes down.
    QPointer<QWidget> m_input;
    QPointer<QWidget> m_log;
    QPointer<Banner> m_bannerAlive;
    QPointer<QLabel> m_info;
};
