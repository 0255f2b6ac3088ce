/*
 * Builds the Options tab's widgets on the window's panel and strip, fills them from the profile
 * and the server list, and keeps them in step with both. Every edit is written straight into the
 * profile's fields and marks the options changed; the profile's signal then enables Save and
 * Cancel together. Key presses, focus changes and clicks on the fields, the example box and the
 * links reach eventFilter, which turns them into the KeyPress, GotFocus, Validate and LostFocus
 * handlers. m_focused and m_valueBeforeEdit are shared between that focus handling and
 * checkFocusedField, so a refused refresh or kick-delay entry gets its earlier value back whether
 * the focus leaves or a button or server choice checks it. Once the profile or the list is
 * destroyed, detach cuts the widgets off and the handlers that reach them return early.
 */
#include "optionstab.h"

#include "actionbutton.h"
#include "artwork.h"
#include "filelistbox.h"
#include "fonts.h"
#include "layout.h"
#include "picturebox.h"
#include "textbox.h"
#include "twips.h"
#include "util/desktop.h"
#include "util/dialogs.h"
#include "util/links.h"
#include "widgets.h"

#include "profiles/optionsrules.h"
#include "profiles/profile.h"
#include "profiles/profilelist.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>

namespace {

// Address, user name, password, refresh, kick delay, console port, game port.
constexpr const char *FieldCaptions[OptionsTab::OptionCount] = {
    "IP Address", "Username",          "Password",          "Refresh",
    "Kick Delay", "Rmt. Console Port", "Join Game on Port",
};

// Two columns of label and field: texts on the left, numbers on the right.
constexpr int RowTop = 600;
// Every position and size below is passed to Twips::place, so they share its units; a row is its
// label plus a gap.
constexpr int RowPitch = 400;
constexpr int LeftLabelWidth = 880;
constexpr int LeftFieldLeft = 900;
constexpr int LeftFieldWidth = 1220;
constexpr int RightLabelLeft = 2180;
constexpr int RightLabelWidth = 1120;
constexpr int RightFieldLeft = 3320;
constexpr int RightFieldWidth = 620;
// Narrower than the other right-hand fields, so that the " sec " unit label fits on the same row
// after it.
constexpr int RefreshFieldWidth = 360;

// The reasons: caption fields on the left, message boxes on the right.
constexpr int ReasonTop = 2700;
// One message box height (440) plus a gap of 20 between the three reasons.
constexpr int ReasonPitch = 460;
constexpr int CaptionWidth = 1640;
constexpr int MessageLeft = 1700;
constexpr int MessageHeight = 440;

// The code a Backspace hands to the key handlers, as the header's KeyPress comment states.
constexpr int BackspaceCode = 8;

// The code a key press hands to the key handlers, or 0 for a key that types nothing a
// handler judges: moving keys, Tab, Enter, Delete and shortcuts such as Ctrl+V.
int typedCode(const QKeyEvent *key) {
    // Shift is not in the mask, so capitals and shifted symbols are still judged; Ctrl, Alt and
    // Meta combinations go to the widget unjudged.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    // Tested before the printable check, because Backspace's text is a control character that
    // would otherwise give 0.
    if (key->key() == Qt::Key_Backspace)
        return BackspaceCode;
    const QString text = key->text();
    // Arrow keys bring empty text; Tab, Enter and Delete bring non-printable text; both give 0 and
    // fieldEvent lets the widget handle them.
    if (text.isEmpty() || !text.front().isPrint())
        return 0;
    // Only the first UTF-16 unit is judged, e.g. typing "a" gives 97.
    return text.front().unicode();
}

} // namespace

// The order matters: the widgets are built first, the timer exists before connectFields connects
// its timeout, the fields and list are filled before connectFields so no change handler runs on
// them, and showOptionsChanged needs the Save and Cancel buttons that buildStrip makes.
OptionsTab::OptionsTab(QWidget *window, const Environment &env, Profile &profile, ProfileList &list)
    : QObject(window), m_window(window), m_env(env), m_profile(&profile), m_list(&list),
      m_panel(new PictureBox(QStringLiteral("pctTab_2"), window)),
      m_strip(new PictureBox(QStringLiteral("pctFlexBut_2"), window)) {
    setObjectName(QStringLiteral("OptionsTab"));
    placeTabParts(m_panel, m_strip, Layout::PanelLeftAdminOptions, QStringLiteral("Options"));
    m_panel->setMouseTracking(true);
    // Mouse moves over the panel itself remove the web link's underline; see pctTab_MouseMove.
    connect(m_panel, &PictureBox::mouseMoved, this, &OptionsTab::pctTab_MouseMove);
    buildServerRow();
    buildFields();
    buildMessages();
    buildExampleAndLinks();
    buildStrip();

    m_tmrElapsedTime = new QTimer(this);
    m_tmrElapsedTime->setObjectName(QStringLiteral("tmrElapsedTime"));
    // Created stopped; only a message field holding the focus starts it, and each tick advances
    // the example.
    m_tmrElapsedTime->setInterval(OptionsRules::kExampleIntervalMs);

    // Runs while no textChanged handler is connected yet, so loading the fields does not mark the
    // options changed.
    showFields();
    showServerList();
    showOptionsChanged(optionsChanged());
    connectFields();
}

void OptionsTab::buildServerRow() {
    Widgets::label(m_panel, QStringLiteral("label1_12"), QStringLiteral("Server"), 0, 30, 560);
    m_combo = new QComboBox(m_panel);
    m_combo->setObjectName(QStringLiteral("Combo1"));
    m_combo->setAccessibleName(QStringLiteral("Server"));
    // The wheel chooses a server without taking the focus, so that a field being edited
    // is checked by the choice itself and a refused entry can stop it.
    m_combo->setFocusPolicy(Qt::StrongFocus);
    Twips::place(m_combo, 580, 0, 2140, 330);
    // Index 0 is ADD and index 1 is DEL, the indexes cmdServer and cmdServer_Click use.
    m_cmdServer[0] =
        new ActionButton(QStringLiteral("cmdServer_0"), QStringLiteral("ADD"), m_panel);
    m_cmdServer[0]->setAccessibleName(QStringLiteral("Add server"));
    Twips::place(m_cmdServer[0], 2800, 0, 700, 330);
    m_cmdServer[1] =
        new ActionButton(QStringLiteral("cmdServer_1"), QStringLiteral("DEL"), m_panel);
    m_cmdServer[1]->setAccessibleName(QStringLiteral("Delete server"));
    Twips::place(m_cmdServer[1], 3540, 0, 700, 330);
    m_file1 = new FileListBox(QStringLiteral("File1"), m_panel);
    m_file1->setAccessibleName(QStringLiteral("Profile files"));
    m_file1->setPattern(QStringLiteral("*.cfg*"));
}

void OptionsTab::buildFields() {
    QLabel *heading = Widgets::label(m_panel, QStringLiteral("label1_7"),
                                     QStringLiteral("Settings"), 0, 360, 2000);
    heading->setFont(Fonts::font(Fonts::SansSerif, 8, true));
    // Indexes 0 to 2 fill rows 0 to 2 of the left column, 3 to 6 rows 0 to 3 of the right. For
    // example i = 4 (Kick Delay) lands on row 1: top = 600 + 400 = 1000, label at 2180, field at
    // 3320 with width 620.
    for (int i = 0; i < OptionCount; ++i) {
        const bool left = i < 3;
        const int row = left ? i : i - 3;
        const int top = RowTop + row * RowPitch;
        const QString caption = QString::fromLatin1(FieldCaptions[i]);
        QLabel *label = Widgets::label(m_panel, QStringLiteral("label1_%1").arg(i), caption,
                                       left ? 0 : RightLabelLeft, top - 50,
                                       left ? LeftLabelWidth : RightLabelWidth, 400);
        label->setWordWrap(true);
        int width = left ? LeftFieldWidth : RightFieldWidth;
        if (i == 3)
            width = RefreshFieldWidth;
        m_options[i] = Widgets::lineEdit(m_panel, QStringLiteral("txtOptions_%1").arg(i), caption,
                                         QString(), OptionsRules::txtOptionsMaxLength(i),
                                         left ? LeftFieldLeft : RightFieldLeft, top, width);
        label->setBuddy(m_options[i]);
    }
    // Index 2 is the password field, so its text is masked.
    m_options[2]->setEchoMode(QLineEdit::Password);
    // Placed on row 0 just right of the narrow refresh field, and wide enough to reach the panel's
    // right edge: PanelWidth - 3320 - 360 - 15.
    m_refreshUnit = Widgets::label(m_panel, QStringLiteral("label1_18"), QStringLiteral(" sec "),
                                   RightFieldLeft + RefreshFieldWidth + 15, RowTop + 30,
                                   Layout::PanelWidth - RightFieldLeft - RefreshFieldWidth - 15);
    m_refreshUnit->setAccessibleName(QStringLiteral("seconds"));

    // Below the left column's three rows: top = 600 + 3 * 400 + 40 = 1840, spanning label and
    // field, 900 + 1220 = 2120 wide.
    m_label4 = Widgets::label(m_panel, QStringLiteral("Label4"), Links::MakerWebAddressText, 0,
                              RowTop + 3 * RowPitch + 40, LeftFieldLeft + LeftFieldWidth);
    m_label4->setAccessibleDescription(QStringLiteral("Web site"));
    m_label4->setToolTip(Links::MakerWebAddress);
    m_label4->setCursor(Qt::PointingHandCursor);
    // Needed for MouseMove events to reach eventFilter while no button is held, which drives the
    // underline.
    m_label4->setMouseTracking(true);
    QPalette pal = m_label4->palette();
    pal.setColor(QPalette::WindowText, QColor(0x9f, 0xd0, 0xff));
    m_label4->setPalette(pal);
    m_label4->installEventFilter(this);
}

void OptionsTab::buildMessages() {
    QLabel *heading = Widgets::label(m_panel, QStringLiteral("label1_8"),
                                     QStringLiteral("Kick/Ban/Warn Messages"), 0, 2220, 3000);
    heading->setFont(Fonts::font(Fonts::SansSerif, 8, true));
    Widgets::label(m_panel, QStringLiteral("label1_13"), QStringLiteral("Menu Caption"), 0, 2460,
                   CaptionWidth);
    Widgets::label(m_panel, QStringLiteral("label1_14"), QStringLiteral("Message"), MessageLeft,
                   2460, 2000);
    // Each reason owns caption index 2 * reason and message index 2 * reason + 1; reason 2, for
    // example, gives indexes 4 and 5 at top 2700 + 920 = 3620.
    for (int reason = 0; reason < 3; ++reason) {
        const int top = ReasonTop + reason * ReasonPitch;
        const int captionIndex = 2 * reason;
        const int messageIndex = captionIndex + 1;
        m_mnuOpt[captionIndex] =
            Widgets::lineEdit(m_panel, QStringLiteral("txtMnuOpt_%1").arg(captionIndex),
                              QStringLiteral("Menu Caption %1").arg(reason + 1), QString(),
                              OptionsRules::txtMnuOptMaxLength(captionIndex), 0, top, CaptionWidth);
        // connectFields and selectAllOf reach this box as a QPlainTextEdit, and mnuOptText reaches
        // it as a MultiLineTextBox.
        auto *message =
            new MultiLineTextBox(QStringLiteral("txtMnuOpt_%1").arg(messageIndex), m_panel);
        message->setAccessibleName(QStringLiteral("Message %1").arg(reason + 1));
        message->setMaxLength(OptionsRules::txtMnuOptMaxLength(messageIndex));
        message->document()->setDocumentMargin(1);
        message->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        message->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Twips::place(message, MessageLeft, top, Layout::PanelWidth - MessageLeft, MessageHeight);
        m_mnuOpt[messageIndex] = message;
    }
}

void OptionsTab::buildExampleAndLinks() {
    // Right under the three reasons: 2700 + 3 * 460 - 20 = 4060.
    const int labelTop = ReasonTop + 3 * ReasonPitch - 20;
    Widgets::label(m_panel, QStringLiteral("label1_15"),
                   QStringLiteral("Message Broadcast to Server:"), 0, labelTop, 3000);
    m_image1 = new QLabel(m_panel);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setAccessibleName(QStringLiteral("Donate"));
    m_image1->setToolTip(QStringLiteral("Donate"));
    m_image1->setCursor(Qt::PointingHandCursor);
    // The badge is requested at the application's device pixel ratio.
    m_image1->setPixmap(Artwork::donationBadge(qApp->devicePixelRatio()));
    m_image1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_image1->installEventFilter(this);
    // Right-aligned in the last 1200 of the panel's width, 40 above the caption row.
    Twips::place(m_image1, Layout::PanelWidth - 1200, labelTop - 40, 1200, 270);

    m_txtBC = new QLabel(m_panel);
    m_txtBC->setObjectName(QStringLiteral("txtBC"));
    m_txtBC->setAccessibleDescription(QStringLiteral("Message Broadcast to Server"));
    // Cannot take the focus itself; a press moves the focus to the window through txtBC_MouseDown,
    // so a field being edited leaves and is checked.
    m_txtBC->setFocusPolicy(Qt::NoFocus);
    m_txtBC->setWordWrap(true);
    m_txtBC->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_txtBC->setAutoFillBackground(true);
    m_txtBC->setBackgroundRole(QPalette::Base);
    m_txtBC->setForegroundRole(QPalette::Text);
    m_txtBC->setMargin(2);
    m_txtBC->setFont(Fonts::font(Fonts::SansSerif, 7));
    m_txtBC->installEventFilter(this);
    const int top = labelTop + Layout::LabelHeight + 20;
    // Fills the panel from below its caption to the bottom edge.
    Twips::place(m_txtBC, 0, top, Layout::PanelWidth, Layout::PanelHeight - top);
    showExampleIdle();
}

void OptionsTab::buildStrip() {
    const int top = Layout::StripButtonTop;
    m_cmdAutoMsg =
        new ActionButton(QStringLiteral("cmdAutoMsg"), QStringLiteral("Auto Messages"), m_strip);
    Twips::place(m_cmdAutoMsg, 90, top, 1720, Layout::ButtonHeight);
    // The window loads the auto-message window and enables the button with it.
    m_cmdAutoMsg->setEnabled(false);
    m_cmdCancel =
        new ActionButton(QStringLiteral("cmdCancelOptions"), QStringLiteral("Cancel"), m_strip);
    Twips::place(m_cmdCancel, 1960, top, 1720, Layout::ButtonHeight);
    m_cmdSave = new ActionButton(QStringLiteral("cmdSaveOptions"), QStringLiteral("Save"), m_strip);
    Twips::place(m_cmdSave, 3830, top, 1720, Layout::ButtonHeight);
    // Disabled until the constructor's showOptionsChanged sets both from the profile.
    m_cmdCancel->setEnabled(false);
    m_cmdSave->setEnabled(false);
}

QLineEdit *OptionsTab::txtOptions(int index) const {
    // Out-of-range indexes give nullptr rather than reading past the array.
    return (index >= 0 && index < OptionCount) ? m_options[index] : nullptr;
}

QWidget *OptionsTab::txtMnuOpt(int index) const {
    return (index >= 0 && index < MnuOptCount) ? m_mnuOpt[index] : nullptr;
}

QString OptionsTab::mnuOptText(int index) const {
    // For an index out of range txtMnuOpt gives nullptr, both casts fail and the text is empty.
    if (auto *line = qobject_cast<QLineEdit *>(txtMnuOpt(index)))
        return line->text();
    if (auto *box = qobject_cast<MultiLineTextBox *>(txtMnuOpt(index))) {
        QString text = box->toPlainText();
        // For example "a\nb" in the box reads as "a\r\nb".
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        return text;
    }
    return {};
}

void OptionsTab::setMnuOptText(int index, const QString &text) {
    if (auto *line = qobject_cast<QLineEdit *>(txtMnuOpt(index))) {
        line->setText(text);
    } else if (auto *box = qobject_cast<MultiLineTextBox *>(txtMnuOpt(index))) {
        QString plain = text;
        // The reverse of mnuOptText, so a CR LF text written and read back comes out the same; a
        // lone CR is left as it is.
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        box->setPlainText(plain);
    }
}

void OptionsTab::showExampleIdle() {
    // Centred only while idle; txtMnuOpt_GotFocus switches to left and top.
    m_txtBC->setAlignment(Qt::AlignCenter);
    setExample(OptionsRules::kExampleIdleText);
}

void OptionsTab::setExample(const QString &text) {
    // m_example keeps the CR LF form that exampleText returns and nextExample works on; only the
    // shown copy is converted.
    m_example = text;
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_txtBC->setText(shown);
}

ActionButton *OptionsTab::cmdServer(int index) const {
    // Only 0 and 1 name a button; anything else gives nullptr.
    return (index == 0 || index == 1) ? m_cmdServer[index] : nullptr;
}

bool OptionsTab::optionsChanged() const {
    // After detach the profile may already be gone, so this reports false and setOptionsChanged
    // does nothing.
    return !m_detached && m_profile->settings().OptionsChanged;
}

void OptionsTab::setOptionsChanged(bool changed) {
    if (!m_detached)
        m_profile->setOptionsChanged(changed);
}

void OptionsTab::showOptionsChanged(bool changed) {
    // Save and Cancel always share one state; this runs on every optionsChangedChanged from the
    // profile.
    m_cmdSave->setEnabled(changed);
    m_cmdCancel->setEnabled(changed);
}

// --- The profile and the server list ------------------------------------------------------

void OptionsTab::connectFields() {
    // A replaced set of fields (a reload or another server's profile) is copied back into the
    // widgets.
    connect(m_profile, &Profile::fieldsReplaced, this, &OptionsTab::showFields);
    connect(m_profile, &Profile::optionsChangedChanged, this, &OptionsTab::showOptionsChanged);
    connect(m_list, &ProfileList::listChanged, this, &OptionsTab::showServerList);
    // Choosing another profile stops the example timer and returns the example box to its idle
    // text.
    connect(m_list, &ProfileList::profileSelected, this, [this] { txtMnuOpt_LostFocus(); });
    // The profile objects may go first when the window closes; the widgets' last focus
    // changes must then not reach them.
    connect(m_profile, &QObject::destroyed, this, &OptionsTab::detach);
    connect(m_list, &QObject::destroyed, this, &OptionsTab::detach);

    for (int i = 0; i < OptionCount; ++i) {
        // textChanged fires for code's setText as well, so the reverts in Validate and LostFocus
        // are also written back and mark the options changed; showFields blocks it.
        connect(m_options[i], &QLineEdit::textChanged, this, [this, i] { txtOptions_Change(i); });
        m_options[i]->installEventFilter(this);
    }
    for (int i = 0; i < MnuOptCount; ++i) {
        if (auto *line = qobject_cast<QLineEdit *>(m_mnuOpt[i]))
            connect(line, &QLineEdit::textChanged, this, [this, i] { txtMnuOpt_Change(i); });
        else if (auto *box = qobject_cast<QPlainTextEdit *>(m_mnuOpt[i]))
            connect(box, &QPlainTextEdit::textChanged, this, [this, i] { txtMnuOpt_Change(i); });
        m_mnuOpt[i]->installEventFilter(this);
    }
    connect(m_tmrElapsedTime, &QTimer::timeout, this, &OptionsTab::tmrElapsedTime_Timer);
    // activated is emitted only for the user's choice, not for the refill in showServerList.
    connect(m_combo, &QComboBox::activated, this, &OptionsTab::Combo1_Click);
    for (int i = 0; i < 2; ++i)
        connect(m_cmdServer[i], &QPushButton::clicked, this, [this, i] { cmdServer_Click(i); });
    connect(m_cmdSave, &QPushButton::clicked, this, &OptionsTab::cmdSaveOptions_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &OptionsTab::cmdCancelOptions_Click);
}

// Runs once even though both objects' destroyed signals lead here. The profile's and list's own
// connections go with their destruction; the filters on txtBC, Label4 and Image1 stay, as their
// handlers do not reach the profile or the list.
void OptionsTab::detach() {
    if (m_detached)
        return;
    m_detached = true;
    m_tmrElapsedTime->stop();
    for (QWidget *field : m_options)
        field->removeEventFilter(this);
    for (QWidget *field : m_mnuOpt)
        field->removeEventFilter(this);
    disconnect(m_combo, nullptr, this, nullptr);
    for (QWidget *field : m_options)
        disconnect(field, nullptr, this, nullptr);
    for (QWidget *field : m_mnuOpt)
        disconnect(field, nullptr, this, nullptr);
    for (QWidget *button : {m_cmdServer[0], m_cmdServer[1], m_cmdSave, m_cmdCancel})
        disconnect(button, nullptr, this, nullptr);
}

void OptionsTab::showFields() {
    if (m_detached)
        return;
    const ProfileFields &fields = m_profile->fields();
    for (int i = 0; i < OptionCount; ++i) {
        // Blocked so that loading a value neither runs txtOptions_Change nor marks the options
        // changed.
        const QSignalBlocker blocker(m_options[i]);
        m_options[i]->setText(fields.txtOptions[i]);
    }
    for (int i = 0; i < MnuOptCount; ++i) {
        const QSignalBlocker blocker(m_mnuOpt[i]);
        setMnuOptText(i, fields.txtMnuOpt[i]);
    }
    // A field being edited now holds another value to fall back on.
    const int editing = optionsIndexOf(m_focused);
    if (editing == OptionsRules::kRefresh || editing == OptionsRules::kKickDelay) {
        // For example, with the Refresh field focused and the new fields holding "30", a later
        // refused entry reverts to 30 rather than to the previous profile's value; with no value
        // from valueOnEntry the old fallback stays.
        if (const auto value = OptionsRules::valueOnEntry(m_options[editing]->text()))
            m_valueBeforeEdit = *value;
    }
}

void OptionsTab::showServerList() {
    if (m_detached)
        return;
    // Blocked so the refill's clear and re-selection send no change signals.
    const QSignalBlocker blocker(m_combo);
    m_combo->clear();
    m_combo->addItems(m_list->entries());
    m_combo->setCurrentIndex(m_list->selectedIndex());
}

void OptionsTab::Combo1_Click(int index) {
    if (m_detached)
        return;
    // Choosing a server loads its profile over the fields: a refused entry keeps the
    // server it was typed for, unsaved edits are offered for saving first, and a save
    // that fails keeps the server they belong to.
    if (!askToSaveChanges() || optionsChanged()) {
        // Refilling from the list puts the combo back on the list's selected entry, undoing the
        // choice shown.
        showServerList();
        return;
    }
    // The list loads the chosen profile; its fieldsReplaced then refreshes the widgets through
    // showFields.
    m_list->Combo1_Click(index);
}

void OptionsTab::cmdServer_Click(int index) {
    if (m_detached)
        return;
    // A new server starts from the fields as shown, so they must hold accepted values.
    if (index == 0 && !checkFocusedField())
        return;
    // DEL goes ahead without checking the focused field.
    m_list->cmdServer_Click(index);
}

void OptionsTab::cmdSaveOptions_Click() {
    // Nothing is saved while the focused refresh or kick-delay field holds a refused entry.
    if (m_detached || !checkFocusedField())
        return;
    m_list->SaveSelected();
}

void OptionsTab::cmdCancelOptions_Click() {
    // Cancel does not check the focused field before reloading.
    if (!m_detached)
        m_list->ReloadSelected();
}

bool OptionsTab::askToSaveChanges() {
    // True once detached, so leaving the tab is never blocked by a profile that is gone.
    if (m_detached)
        return true;
    if (!checkFocusedField())
        return false;
    // The answer to the save question does not change the result; callers such as Combo1_Click
    // test optionsChanged afterwards.
    m_list->AskToSaveChanges();
    return true;
}

// --- The fields ---------------------------------------------------------------------------

int OptionsTab::optionsIndexOf(const QObject *object) const {
    for (int i = 0; i < OptionCount; ++i) {
        // A null object never matches, so a null m_focused gives -1.
        if (object && m_options[i] == object)
            return i;
    }
    return -1;
}

int OptionsTab::mnuOptIndexOf(const QObject *object) const {
    for (int i = 0; i < MnuOptCount; ++i) {
        if (object && m_mnuOpt[i] == object)
            return i;
    }
    return -1;
}

void OptionsTab::txtOptions_Change(int index) {
    QLineEdit *field = m_options[index];
    // Only a paste or a drop brings a double quote, which the profile file cannot hold.
    if (field->text().contains(u'"')) {
        const QSignalBlocker blocker(field);
        const int caret = field->cursorPosition();
        field->setText(OptionsRules::pastable(field->text()));
        field->setCursorPosition(caret);
    }
    // Reached only while attached, because detach disconnects textChanged from this handler.
    m_profile->fields().txtOptions[index] = field->text();
    setOptionsChanged(true);
}

void OptionsTab::txtOptions_GotFocus(int index) {
    selectAllOf(m_options[index]);
    if (index != OptionsRules::kRefresh && index != OptionsRules::kKickDelay)
        return;
    // The value to restore on a refused or emptied entry; without a value from valueOnEntry the
    // previous one stays.
    if (const auto value = OptionsRules::valueOnEntry(m_options[index]->text()))
        m_valueBeforeEdit = *value;
}

void OptionsTab::txtOptions_KeyPress(int index, int &keyCode) {
    if (OptionsRules::txtOptionsKeyAccepted(index, keyCode))
        return;
    // Setting the code to 0 makes fieldEvent swallow the key, so the refused character never
    // reaches the field.
    keyCode = 0;
    m_env.dialogs->beep();
}

void OptionsTab::txtOptions_Validate(int index, bool &cancel) {
    OptionsRules::FieldCheck check;
    if (index == OptionsRules::kRefresh)
        check = OptionsRules::validateRefresh(m_options[index]->text());
    else if (index == OptionsRules::kKickDelay)
        check = OptionsRules::validateKickDelay(m_options[index]->text());
    if (check.accepted)
        return;
    cancel = true;
    QLineEdit *field = m_options[index];
    // For example a refused "0" typed over 30 shows "30" again; through textChanged this is
    // written back and marks the options changed.
    field->setText(QString::number(m_valueBeforeEdit));
    // Taken back before the box opens, so that the field the focus was heading for
    // never receives it.
    field->setFocus(Qt::OtherFocusReason);
    if (check.selectAll)
        field->selectAll();
    m_env.dialogs->messageBox(check.message, check.title, check.icon);
}

void OptionsTab::txtOptions_LostFocus(int index) {
    if (index != OptionsRules::kRefresh && index != OptionsRules::kKickDelay)
        return;
    QLineEdit *field = m_options[index];
    // Rewritten only when the text differs, so leaving an accepted entry does not mark the options
    // changed.
    const QString kept = OptionsRules::textOnLeaving(field->text(), m_valueBeforeEdit);
    if (kept != field->text())
        field->setText(kept);
}

bool OptionsTab::checkFocusedField() {
    // With no field focused m_focused is null, the index is -1 and the check passes.
    const int index = optionsIndexOf(m_focused);
    if (m_detached || (index != OptionsRules::kRefresh && index != OptionsRules::kKickDelay))
        return true;
    bool cancel = false;
    // The same order as a real focus loss: validate, then the leaving rule; m_focused stays set
    // because the focus does not move.
    txtOptions_Validate(index, cancel);
    if (cancel)
        return false;
    txtOptions_LostFocus(index);
    return true;
}

void OptionsTab::txtMnuOpt_Change(int index) {
    QWidget *field = m_mnuOpt[index];
    // mnuOptText gives the CR LF form, but only the double quote is looked for here.
    if (mnuOptText(index).contains(u'"')) {
        const QSignalBlocker blocker(field);
        if (auto *line = qobject_cast<QLineEdit *>(field)) {
            const int caret = line->cursorPosition();
            line->setText(OptionsRules::pastable(line->text()));
            line->setCursorPosition(caret);
        } else if (auto *box = qobject_cast<QPlainTextEdit *>(field)) {
            // The caret is kept as a character position and put back after the cleaned text
            // replaces the old.
            const int caret = box->textCursor().position();
            box->setPlainText(OptionsRules::pastable(box->toPlainText()));
            QTextCursor cursor = box->textCursor();
            cursor.setPosition(caret);
            box->setTextCursor(cursor);
        }
    }
    // Read again so the profile gets the text after any cleaning.
    const QString text = mnuOptText(index);
    m_profile->fields().txtMnuOpt[index] = text;
    setOptionsChanged(true);
    // A message field's edit shows its broadcast example at once.
    if (OptionsRules::isMessageField(index))
        setExample(OptionsRules::exampleFor(text));
}

void OptionsTab::txtMnuOpt_GotFocus(int index) {
    selectAllOf(m_mnuOpt[index]);
    if (!OptionsRules::isMessageField(index))
        return;
    // The timer runs only while a message field holds the focus; each tick calls
    // tmrElapsedTime_Timer.
    m_tmrElapsedTime->start();
    m_txtBC->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setExample(OptionsRules::exampleFor(mnuOptText(index)));
}

void OptionsTab::txtMnuOpt_KeyPress(int /*index*/, int &keyCode) {
    if (OptionsRules::txtMnuOptKeyAccepted(keyCode))
        return;
    keyCode = 0;
    m_env.dialogs->beep();
}

void OptionsTab::txtMnuOpt_LostFocus(int /*index*/) {
    // Ignores the index, which lets profileSelected call it with the default 0 to stop the timer.
    m_tmrElapsedTime->stop();
    showExampleIdle();
}

void OptionsTab::txtBC_MouseDown() {
    // Taking the focus to the window makes a focused field lose it and go through its checks.
    m_window->setFocus(Qt::MouseFocusReason);
}

void OptionsTab::tmrElapsedTime_Timer() {
    // Works on the stored CR LF form, not on the shown text.
    setExample(OptionsRules::nextExample(m_example));
}

void OptionsTab::selectAllOf(QWidget *field) {
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->selectAll();
    else if (auto *box = qobject_cast<QPlainTextEdit *>(field))
        box->selectAll();
}

bool OptionsTab::fieldEvent(QWidget *field, QEvent *event) {
    const int option = optionsIndexOf(field);
    const int mnuOpt = mnuOptIndexOf(field);
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Keys that give 0 are not judged and reach the widget unchanged.
        int code = typedCode(static_cast<QKeyEvent *>(event));
        if (code == 0)
            return false;
        if (option >= 0)
            txtOptions_KeyPress(option, code);
        else
            txtMnuOpt_KeyPress(mnuOpt, code);
        // True only when a handler refused the key by setting its code to 0, which consumes the
        // event.
        return code == 0;
    }
    case QEvent::FocusIn: {
        // Coming back with the window's activation, the field never lost the focus.
        if (field == m_focused)
            return false;
        // Set before the GotFocus handlers, so showFields and checkFocusedField see the field from
        // here on.
        m_focused = field;
        if (option >= 0)
            txtOptions_GotFocus(option);
        else
            txtMnuOpt_GotFocus(mnuOpt);
        // The click that brought the focus places the caret after this; select again
        // once it has.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
            QTimer::singleShot(0, this, [this, field] { selectAllOf(field); });
        return false;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A message box, a menu or another program taking over leaves the field in charge.
        if (field != m_focused || reason == Qt::ActiveWindowFocusReason ||
            reason == Qt::PopupFocusReason)
            return false;
        if (option >= 0) {
            bool cancel = false;
            txtOptions_Validate(option, cancel);
            // Consumed: the field has the focus back and must not act as if it lost it.
            if (cancel)
                return true;
            // Cleared before the leaving rule runs, so its setText is not treated as an edit of a
            // focused field.
            m_focused = nullptr;
            txtOptions_LostFocus(option);
        } else {
            m_focused = nullptr;
            txtMnuOpt_LostFocus(mnuOpt);
        }
        return false;
    }
    default:
        return false;
    }
}

void OptionsTab::Label4_MouseMove() {
    setLinkUnderlined(true);
}

void OptionsTab::pctTab_MouseMove() {
    // Only resets the font when underlined, so most mouse moves over the panel change nothing.
    if (m_label4->font().underline())
        setLinkUnderlined(false);
}

void OptionsTab::Label4_Click() {
    openLink(Links::MakerWebAddress);
}

void OptionsTab::Image1_Click() {
    openLink(Links::DonationAddress);
}

void OptionsTab::openLink(const QString &address) {
    // openUrl gives false when nothing could open the address; the message box then shows the
    // address.
    if (m_env.desktop->openUrl(address))
        return;
    m_env.dialogs->messageBox(QStringLiteral("The web page could not be opened: no web browser "
                                             "or program to open it was found.\r\n"
                                             "Its address:\r\n") +
                                  address,
                              QStringLiteral("VARN Sentrel"), Dialogs::Icon::Exclamation);
}

bool OptionsTab::eventFilter(QObject *watched, QEvent *event) {
    // Fields are dispatched only while attached; after detach their events fall through to the
    // default.
    if (auto *field = qobject_cast<QWidget *>(watched);
        field && !m_detached && (optionsIndexOf(field) >= 0 || mnuOptIndexOf(field) >= 0))
        return fieldEvent(field, event);
    if (watched == m_txtBC && event->type() == QEvent::MouseButtonPress) {
        txtBC_MouseDown();
        // Not consumed, so the press still goes on to the label after the focus has moved.
        return false;
    }
    if (watched == m_label4) {
        switch (event->type()) {
        case QEvent::MouseMove:
            // Consumed here: passed on, it would reach the panel, which takes a move over
            // itself as the mouse having left the link.
            Label4_MouseMove();
            return true;
        case QEvent::Enter:
            Label4_MouseMove();
            break;
        case QEvent::Leave:
            setLinkUnderlined(false);
            break;
        default:
            break;
        }
    }
    // Both links act on a left-button release; a release is not consumed by the MouseMove case
    // above.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == m_label4)
            Label4_Click();
        else if (watched == m_image1)
            Image1_Click();
    }
    return QObject::eventFilter(watched, event);
}

void OptionsTab::setLinkUnderlined(bool on) {
    // The label's font is copied and set back with only the underline changed.
    QFont font = m_label4->font();
    font.setUnderline(on);
    m_label4->setFont(font);
}
