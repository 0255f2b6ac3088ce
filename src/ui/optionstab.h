#pragma once

#include "util/environment.h"

#include <QObject>
#include <QString>

class ActionButton;
class FileListBox;
class PictureBox;
class Profile;
class ProfileList;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

// The "Options" tab: the panel pctTab(2) with the profile's fields, the server list, the
// example box and the two links; and the strip pctFlexBut(2) with Auto Messages, Cancel
// and Save.
//
// The fields show the profile's fields (Profile::fields()) and write every edit back into
// them; the server list mirrors the ProfileList. Both must outlive the tab's use: when
// either is destroyed the tab stops reacting to its widgets.
class OptionsTab : public QObject {
    Q_OBJECT
public:
    static constexpr int OptionCount = 7;
    static constexpr int MnuOptCount = 6;

    OptionsTab(QWidget *window, const Environment &env, Profile &profile, ProfileList &list);

    PictureBox *panel() const { return m_panel; }
    PictureBox *strip() const { return m_strip; }

    // txtOptions(0..6): address, user name, password, refresh, kick delay, console port,
    // game port.
    QLineEdit *txtOptions(int index) const;
    // txtMnuOpt(0..5): a one-line caption field at even indexes, a multi-line message box
    // at odd ones.
    QWidget *txtMnuOpt(int index) const;
    // The text of txtMnuOpt(index). Line breaks read and write as CR LF, the form in which
    // the profile file stores them and the broadcasts send them.
    QString mnuOptText(int index) const;
    void setMnuOptText(int index, const QString &text);

    QLabel *txtBC() const { return m_txtBC; }
    // The example as the program holds it (line breaks as CR LF); txtBC shows it.
    QString exampleText() const { return m_example; }
    // Puts the example box back to its centred explanation.
    void showExampleIdle();
    QLabel *refreshUnit() const { return m_refreshUnit; }

    QComboBox *Combo1() const { return m_combo; }
    ActionButton *cmdServer(int index) const;
    FileListBox *File1() const { return m_file1; }
    QTimer *tmrElapsedTime() const { return m_tmrElapsedTime; }

    QLabel *Label4() const { return m_label4; }
    QLabel *Image1() const { return m_image1; }

    ActionButton *cmdAutoMsg() const { return m_cmdAutoMsg; }
    ActionButton *cmdCancelOptions() const { return m_cmdCancel; }
    ActionButton *cmdSaveOptions() const { return m_cmdSave; }

    // The fields differ from the saved profile (OptionsChanged): Save and Cancel are
    // enabled exactly then.
    bool optionsChanged() const;
    void setOptionsChanged(bool changed);

    // Copies the profile's fields into the widgets, as code does (no change handlers run).
    void showFields();
    // Refills Combo1 from the server list and selects its selected entry.
    void showServerList();

    // The field handlers, run by the widgets' events.
    void txtOptions_Change(int index);
    void txtOptions_GotFocus(int index);
    // keyCode is the typed character's code (8 for Backspace); set to 0 when refused.
    void txtOptions_KeyPress(int index, int &keyCode);
    void txtOptions_LostFocus(int index);
    // Run as the focus is about to leave a field; cancel keeps it there.
    void txtOptions_Validate(int index, bool &cancel);
    void txtMnuOpt_Change(int index);
    void txtMnuOpt_GotFocus(int index);
    void txtMnuOpt_KeyPress(int index, int &keyCode);
    void txtMnuOpt_LostFocus(int index = 0);
    void txtBC_MouseDown();
    // One tick of tmrElapsedTime: the example's first word moves on.
    void tmrElapsedTime_Timer();

    void cmdSaveOptions_Click();
    void cmdCancelOptions_Click();
    // An entry of the server list was chosen.
    void Combo1_Click(int index);
    // 0 = ADD, 1 = DEL.
    void cmdServer_Click(int index);

    // The refresh or kick-delay field holding the focus is checked as if the focus left
    // it: a refused entry gets its message box and the value before the edit back, an
    // emptied one the value before the edit. False when the entry was refused.
    bool checkFocusedField();
    // Leaving the tab: checks the focused field, then asks whether to save unsaved edits.
    // False when the focused field refused its entry: the tab must stay.
    bool askToSaveChanges();

    // The links: the web address underlines itself under the mouse until the mouse
    // moves on over the panel (or leaves the label); a click opens the address, or says
    // which address could not be opened, so that the user can open it by hand.
    void Label4_MouseMove();
    void pctTab_MouseMove();
    void Label4_Click();
    void Image1_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildServerRow();
    void buildFields();
    void buildMessages();
    void buildExampleAndLinks();
    void buildStrip();
    void connectFields();
    void detach();
    void setLinkUnderlined(bool on);
    void openLink(const QString &address);
    void showOptionsChanged(bool changed);
    void setExample(const QString &text);
    void selectAllOf(QWidget *field);
    bool fieldEvent(QWidget *field, QEvent *event);
    int optionsIndexOf(const QObject *object) const;
    int mnuOptIndexOf(const QObject *object) const;

    QWidget *m_window;
    Environment m_env;
    Profile *m_profile;
    ProfileList *m_list;
    PictureBox *m_panel;
    PictureBox *m_strip;
    QLineEdit *m_options[OptionCount] = {};
    QWidget *m_mnuOpt[MnuOptCount] = {};
    QLabel *m_txtBC = nullptr;
    QString m_example;
    QLabel *m_refreshUnit = nullptr;
    QComboBox *m_combo = nullptr;
    ActionButton *m_cmdServer[2] = {};
    FileListBox *m_file1 = nullptr;
    QTimer *m_tmrElapsedTime = nullptr;
    QLabel *m_label4 = nullptr;
    QLabel *m_image1 = nullptr;
    ActionButton *m_cmdAutoMsg = nullptr;
    ActionButton *m_cmdCancel = nullptr;
    ActionButton *m_cmdSave = nullptr;
    // The field that has the focus as far as the handlers know: the window losing and
    // regaining the activation (a message box, another program) does not move it.
    QWidget *m_focused = nullptr;
    // The refresh or kick-delay value when the field got the focus.
    qint16 m_valueBeforeEdit = 0;
    bool m_detached = false;
};
