#pragma once

#include "util/environment.h"

#include <QObject>

class ActionButton;
class FileListBox;
class MultiLineTextBox;
class PictureBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

// The "Options" tab: the panel pctTab(2) with the profile's fields, the server list, the
// example box and the two links; and the strip pctFlexBut(2) with Auto Messages, Cancel
// and Save.
class OptionsTab : public QObject {
    Q_OBJECT
public:
    static constexpr int OptionCount = 7;
    static constexpr int MnuOptCount = 6;
    static const QString ExampleIdleText;

    OptionsTab(QWidget *window, const Environment &env);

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

    // The fields differ from the saved profile: Save and Cancel are enabled exactly then.
    bool optionsChanged() const { return m_optionsChanged; }
    void setOptionsChanged(bool changed);

    // The links: the web address underlines itself under the mouse until the mouse
    // moves on over the panel (or leaves the label); a click opens the address.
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
    void setLinkUnderlined(bool on);

    Environment m_env;
    PictureBox *m_panel;
    PictureBox *m_strip;
    QLineEdit *m_options[OptionCount] = {};
    QWidget *m_mnuOpt[MnuOptCount] = {};
    QLabel *m_txtBC = nullptr;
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
    bool m_optionsChanged = false;
};
