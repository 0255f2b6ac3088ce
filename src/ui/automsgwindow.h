#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class ActionButton;
class AutoMessages;
class AutoMsgScheduler;
class Profile;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class ServerContext;

// The auto-message window frmAutoMsg: the list of the server in use (lstAutoMsg), the
// message being edited with its line-count preview, the switch and the cycle time that
// the profile stores, and the Add, Del, Clear ALL, Done and Change buttons. The list and
// its schedule live in the core (AutoMessages, AutoMsgScheduler), so the messages keep
// going out whether the window is shown or not.
//
// The switch and the cycle time show the profile's fields and follow every profile
// loaded. Done stores the list and the profile; the close box leaves without storing,
// and the list goes back to what its file holds.
class frmAutoMsg : public QWidget {
    Q_OBJECT
public:
    static const QString DesignTitle;
    static constexpr int MessageMaxLength = 126;
    static constexpr int OneLineLength = 62;

    // owner is the main window; the others must outlive the window.
    frmAutoMsg(QWidget *owner, ServerContext &context, Profile &profile, AutoMessages &messages,
               AutoMsgScheduler &scheduler);

    // The Auto Messages button: reads the server's list anew, names the server in the
    // title and shows the window, modal over its owner.
    void open(const QString &profileName);

    // txtAutoMsg(0) the message, txtAutoMsg(2) the cycle time; nullptr for other indexes.
    QLineEdit *txtAutoMsg(int index) const;
    QListView *lstAutoMsg() const { return m_list; }
    QCheckBox *Check1() const { return m_check; }
    // lblLines(0) the preview, (1) its heading, (2) the switch's caption.
    QLabel *lblLines(int index) const;
    // 0 Add, 1 Del, 2 Clear ALL, 3 Done, 4 Change.
    ActionButton *cmdAddDel(int index) const;

    int iLineHolder() const { return m_lineHolder; }
    bool AutoMsgDone() const { return m_done; }

    bool DuplicateMsg() const;

    void cmdAddDel_Click(int index);
    void lstAutoMsg_Click(int row);
    void txtAutoMsg_GotFocus(int index);
    // keyCode is the typed character's code (8 for Backspace, 13 for Enter); set to 0
    // when refused.
    void txtAutoMsg_KeyPress(int index, int &keyCode);
    void txtAutoMsg_LostFocus(int index);
    // Run as the focus is about to leave either box; cancel keeps it where it is.
    void txtAutoMsg_Validate(int index, bool &cancel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void connectControls();
    void showProfileFields();
    void showPreview(int length);
    bool cycleValid() const;
    bool fieldEvent(int index, QEvent *event);
    void add();
    void del();
    void clearAll();
    void done();
    void change();

    ServerContext &m_context;
    Profile &m_profile;
    AutoMessages &m_messages;
    AutoMsgScheduler &m_scheduler;
    QLineEdit *m_message = nullptr;
    QLineEdit *m_cycle = nullptr;
    QListView *m_list = nullptr;
    QCheckBox *m_check = nullptr;
    QLabel *m_lines[3] = {};
    ActionButton *m_buttons[5] = {};
    QPixmap m_backdrop;
    int m_lineHolder = -1;
    bool m_done = false;
    // The cycle time when its box got the focus (FieldValueOnEntry).
    qint16 m_valueOnEntry = 10;
    QWidget *m_focused = nullptr;
};
