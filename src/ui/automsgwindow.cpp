/*
 * Runs the auto-message editor window. build lays out the controls in twips, and connectControls
 * wires the buttons, list clicks, the line-count preview and the switch. An event filter on the
 * two text boxes turns key and focus events into the KeyPress, GotFocus, Validate and LostFocus
 * handlers. The list model is the shared AutoMessages: Add, Change and Clear ALL edit it in
 * memory, Del saves at once, Done saves the list and the profile, and closing without Done reloads
 * the list from its file. m_lineHolder carries the clicked row to Change, m_done silences cycle
 * validation once Done has run, and m_focused makes the focus handling run once per visit to a
 * box.
 */
#include "automsgwindow.h"

#include "actionbutton.h"
#include "artwork.h"
#include "colors.h"
#include "fonts.h"
#include "layout.h"
#include "twips.h"
#include "widgets.h"

#include "automsg/automessages.h"
#include "automsg/schedule.h"
#include "automsg/scheduler.h"
#include "profiles/profile.h"
#include "server/servercontext.h"
#include "storage/recordformat.h"
#include "util/dialogs.h"
#include "util/strutil.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>

const QString frmAutoMsg::DesignTitle = QStringLiteral("VARN Sentrel - Auto Messages");

namespace {

// These are the indexes of the two text boxes, as used by txtAutoMsg, and the key codes that the
// KeyPress handler understands.
constexpr int kMessage = 0;
constexpr int kCycle = 2;
constexpr int kBackspace = 8;
constexpr int kEnter = 13;

// Window geometry in twips, converted by Twips. kInner is the width between the side margins, 5000
// - 240 = 4760.
constexpr int kWidth = 5000;
constexpr int kHeight = 5160;
constexpr int kMargin = 120;
constexpr int kInner = kWidth - 2 * kMargin;
constexpr int kButtonWidth = 1100;
constexpr int kButtonPitch = 1220;

// These preview colours are read by colorFromBgr.
constexpr quint32 kOneLineColor = 0xFFFFFF;
constexpr quint32 kTwoLinesColor = 0x00FFFF;

// The captions are indexed by button number, so Change (4) comes last here although it sits second
// in the button row.
const QString kCaptions[5] = {QStringLiteral("Add"), QStringLiteral("Del"),
                              QStringLiteral("Clear ALL"), QStringLiteral("Done"),
                              QStringLiteral("Change")};

// The code a key press hands to the key handler, or 0 for a key that types nothing the
// handler judges: moving keys, Tab, Delete and shortcuts.
int typedCode(const QKeyEvent *key) {
    // Key combinations with Ctrl, Alt or Meta, such as paste, pass to the line edit unjudged.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    if (key->key() == Qt::Key_Backspace)
        return kBackspace;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return kEnter;
    const QString text = key->text();
    // Keys that carry no text, such as arrows, or a non-printable character yield 0 and pass
    // through.
    if (text.isEmpty() || !text.front().isPrint())
        return 0;
    // Only the first UTF-16 unit is reported; typing 'a', for example, gives 97.
    return text.front().unicode();
}

std::optional<qint64> cycleOf(const QString &text) {
    // The result is empty unless the text is a whole number within the schedule's cycle bounds.
    // Both the validity check and the value Done stores use this.
    return Record::wholeNumber(text, AutoMsgSchedule::kMinCycle, AutoMsgSchedule::kMaxCycle);
}

} // namespace

frmAutoMsg::frmAutoMsg(QWidget *owner, ServerContext &context, Profile &profile,
                       AutoMessages &messages, AutoMsgScheduler &scheduler)
    : QWidget(owner, Qt::Dialog), m_context(context), m_profile(profile), m_messages(messages),
      m_scheduler(scheduler) {
    setObjectName(QStringLiteral("frmAutoMsg"));
    setWindowTitle(DesignTitle);
    // While the window is shown, the program's other windows take no input.
    setWindowModality(Qt::ApplicationModal);
    setFont(Fonts::font(Fonts::SansSerif, 8));
    setPalette(Colors::windowPalette(palette()));
    setFixedSize(Twips::size(kWidth, kHeight));
    // build must come first, because connectControls and showProfileFields use the widgets it
    // creates.
    build();
    connectControls();
    showProfileFields();
}

void frmAutoMsg::build() {
    m_lines[1] = Widgets::label(this, QStringLiteral("lblLines_1"),
                                QStringLiteral("This message will display on the Server as:"),
                                kMargin, kMargin, 3500);
    m_lines[0] = Widgets::label(this, QStringLiteral("lblLines_0"), QStringLiteral("1 Line"),
                                kMargin + 3600, kMargin, kInner - 3600);
    m_lines[0]->setFont(Fonts::font(Fonts::SansSerif, 8, true));
    // The preview stays hidden until the message text first changes or a list row is picked.
    m_lines[0]->hide();
    m_lines[1]->hide();

    m_message = Widgets::lineEdit(this, QStringLiteral("txtAutoMsg_0"), QStringLiteral("Message"),
                                  QString(), MessageMaxLength, kMargin, 420, kInner);

    for (int i : {0, 4, 1, 2}) {
        // This maps button numbers to slots in the top row: Add, Change, Del and Clear ALL from
        // left to right. For example, button 4 gets slot 1 at x = 120 + 1220 = 1340. Done is
        // placed separately in build.
        const int slot = i == 0 ? 0 : (i == 4 ? 1 : (i == 1 ? 2 : 3));
        m_buttons[i] = new ActionButton(QStringLiteral("cmdAddDel_%1").arg(i), kCaptions[i], this);
        Twips::place(m_buttons[i], kMargin + slot * kButtonPitch, 820, kButtonWidth,
                     Layout::ButtonHeight);
    }
    // Change stays off until a list row is clicked.
    m_buttons[4]->setEnabled(false);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("lstAutoMsg"));
    m_list->setAccessibleName(QStringLiteral("Auto Messages"));
    m_list->setModel(&m_messages);
    // Extended selection lets Del remove several rows at once.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    Twips::place(m_list, kMargin, 1320, kInner, 2700);

    const int row = 4160;
    m_check = new QCheckBox(this);
    m_check->setObjectName(QStringLiteral("Check1"));
    m_check->setAccessibleName(QStringLiteral("Enable Auto Messages"));
    Twips::place(m_check, kMargin, row, 260, Layout::LabelHeight);
    m_lines[2] = Widgets::label(this, QStringLiteral("lblLines_2"),
                                QStringLiteral("Enable Auto Messages"), kMargin + 280, row, 2200);
    m_lines[2]->setBuddy(m_check);

    QLabel *cycleLabel = Widgets::label(this, QStringLiteral("label1_16"),
                                        QStringLiteral("Cycle Time:"), 2900, row, 900);
    // The box defaults to 10 with a two-character limit, and showProfileFields then replaces it
    // with the profile's text.
    m_cycle = Widgets::lineEdit(this, QStringLiteral("txtAutoMsg_2"), QStringLiteral("Cycle Time"),
                                QStringLiteral("10"), 2, 3820, row - 30, 420);
    m_cycle->setToolTip(QStringLiteral("The minimum amount of minutes between messages."));
    cycleLabel->setBuddy(m_cycle);

    m_buttons[3] = new ActionButton(QStringLiteral("cmdAddDel_3"), kCaptions[3], this);
    Twips::place(m_buttons[3], kMargin + 3 * kButtonPitch, 4620, kButtonWidth,
                 Layout::ButtonHeight);
}

void frmAutoMsg::connectControls() {
    // Each button hands its own number, captured by value, to cmdAddDel_Click.
    for (int i = 0; i < 5; ++i)
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { cmdAddDel_Click(i); });
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex &index) { lstAutoMsg_Click(index.row()); });
    // Every text change refreshes the preview, including setText from a list click and clear(); an
    // emptied box shows "1 Line".
    connect(m_message, &QLineEdit::textChanged, this,
            [this](const QString &text) { showPreview(int(text.size())); });
    // The switch follows the box's state alone: a press on the box that is let go
    // beside it changes neither, and the key that toggles the box counts as the mouse.
    connect(m_check, &QCheckBox::toggled, this, [this](bool checked) {
        m_context.activeSettings().AutoMsgEnabled = checked;
        m_profile.fields().autoMsgChecked = checked;
    });
    // Each newly loaded profile rewrites the switch and the cycle box.
    connect(&m_profile, &Profile::fieldsReplaced, this, &frmAutoMsg::showProfileFields);
    // Both boxes route their key and focus events through eventFilter to fieldEvent.
    m_message->installEventFilter(this);
    m_cycle->installEventFilter(this);
}

void frmAutoMsg::showProfileFields() {
    const ProfileFields &fields = m_profile.fields();
    {
        // Blocking the box's signals keeps a profile load from pushing its switch state into the
        // active settings through the toggled handler.
        const QSignalBlocker blocker(m_check);
        m_check->setChecked(fields.autoMsgChecked);
    }
    m_cycle->setText(fields.cycleText);
    // The entry value changes only when the stored text parses within 0..32767; otherwise the
    // previous value is kept.
    if (const auto value = Record::wholeNumber(fields.cycleText, 0, 32767))
        m_valueOnEntry = qint16(*value);
}

void frmAutoMsg::open(const QString &profileName) {
    // This reset makes a fresh visit validate the cycle box again.
    m_done = false;
    m_messages.LoadAutoMessages(profileName);
    setWindowTitle(profileName + QStringLiteral(" - Auto Messages"));
    show();
    raise();
    activateWindow();
}

QLineEdit *frmAutoMsg::txtAutoMsg(int index) const {
    if (index == kMessage)
        return m_message;
    if (index == kCycle)
        return m_cycle;
    return nullptr;
}

QLabel *frmAutoMsg::lblLines(int index) const {
    return (index >= 0 && index < 3) ? m_lines[index] : nullptr;
}

ActionButton *frmAutoMsg::cmdAddDel(int index) const {
    return (index >= 0 && index < 5) ? m_buttons[index] : nullptr;
}

bool frmAutoMsg::DuplicateMsg() const {
    // The comparison uses the storable form and is case-sensitive, so text differing only in case
    // counts as new.
    const QString text = AutoMessages::storable(m_message->text());
    return m_messages.messages().contains(text, Qt::CaseSensitive);
}

void frmAutoMsg::showPreview(int length) {
    // More than 62 characters shows as two lines: 62 characters gives "1 Line" and 63 gives "2
    // Lines".
    const bool twoLines = length > OneLineLength;
    m_lines[0]->setText(twoLines ? QStringLiteral("2 Lines") : QStringLiteral("1 Line"));
    QPalette pal = m_lines[0]->palette();
    pal.setColor(QPalette::WindowText, colorFromBgr(twoLines ? kTwoLinesColor : kOneLineColor));
    m_lines[0]->setPalette(pal);
    m_lines[0]->show();
    m_lines[1]->show();
}

// --- The buttons ------------------------------------------------------------------------

void frmAutoMsg::cmdAddDel_Click(int index) {
    switch (index) {
    case 0:
        add();
        break;
    case 1:
        del();
        break;
    case 2:
        clearAll();
        break;
    case 3:
        done();
        break;
    case 4:
        change();
        break;
    default:
        break;
    }
}

void frmAutoMsg::add() {
    if (m_message->text().isEmpty())
        return;
    if (DuplicateMsg()) {
        m_context.dialogs()->messageBox(QStringLiteral("Duplicate Message."),
                                        QStringLiteral("VARN Error"), Dialogs::Icon::Information);
        return;
    }
    // The message is added in memory only. It reaches the file on Done or on the next Del.
    m_messages.append(m_message->text());
    m_message->clear();
}

void frmAutoMsg::del() {
    if (m_messages.count() == 0)
        return;
    QList<int> rows;
    for (const QModelIndex &index : m_list->selectionModel()->selectedIndexes())
        rows << index.row();
    m_messages.removeEntries(rows);
    m_message->clear();
    // The entry Change would replace may be gone.
    m_lineHolder = -1;
    m_buttons[4]->setEnabled(false);
    // Unlike Add, Change and Clear ALL, Del writes the file at once, and it restarts the
    // scheduler's counters.
    m_messages.SaveAutoMessages(m_messages.profileName());
    m_scheduler.resetCounters();
}

void frmAutoMsg::clearAll() {
    const auto answer = m_context.dialogs()->messageBox(
        QStringLiteral("Delete all AutoMessages?"), QStringLiteral("Confirm Delete"),
        Dialogs::Icon::Question, Dialogs::Buttons::YesNo);
    if (answer != Dialogs::Answer::Yes)
        return;
    // The list is cleared in memory only, so closing without Done reloads the file and brings the
    // entries back.
    m_messages.clearAll();
    m_lineHolder = -1;
    m_buttons[4]->setEnabled(false);
    m_scheduler.resetCounters();
}

void frmAutoMsg::done() {
    // Done with a cycle the box would refuse on leaving it gets the same refusal.
    if (!m_done && !cycleValid()) {
        bool cancel = false;
        // Validate, with its cancel flag unused here, shows the refusal, restores the entry value
        // and keeps the focus in the box. Done then stops.
        txtAutoMsg_Validate(kCycle, cancel);
        return;
    }
    m_done = true;
    m_buttons[4]->setEnabled(false);
    const QString cycleText = m_cycle->text();
    // The active settings take the cycle only when it parses, while the profile stores the text as
    // typed.
    if (const auto cycle = cycleOf(cycleText))
        m_context.activeSettings().CycleMinutes = qint16(*cycle);
    m_profile.fields().cycleText = cycleText;
    m_profile.fields().autoMsgChecked = m_check->isChecked();
    const QString name = m_messages.profileName();
    m_messages.SaveAutoMessages(name);
    m_profile.SaveProfile(name + QStringLiteral(".cfg"), false);
    // Hiding does not send a close event, so closeEvent's reload cannot undo what was just saved.
    hide();
}

void frmAutoMsg::change() {
    // An emptied box would leave an empty message in the turn.
    if (m_message->text().isEmpty())
        return;
    // When replace returns false, the text stays in the box and Change stays enabled.
    if (!m_messages.replace(m_lineHolder, m_message->text()))
        return;
    m_message->clear();
    m_buttons[4]->setEnabled(false);
}

void frmAutoMsg::lstAutoMsg_Click(int row) {
    // Change is enabled and the row remembered even for an out-of-range row. The bounds check
    // guards only the read of the entry.
    m_buttons[4]->setEnabled(true);
    m_lineHolder = row;
    if (m_messages.count() == 0 || row < 0 || row >= m_messages.count())
        return;
    const QString entry = m_messages.messages().at(row);
    // The box shows field 1 of the stored entry split on " - [", not the whole stored line.
    const QString text = Str::Field(entry, QStringLiteral(" - ["), 1);
    m_message->setText(text);
    showPreview(int(text.size()));
}

// --- The two boxes ----------------------------------------------------------------------

bool frmAutoMsg::cycleValid() const {
    return cycleOf(m_cycle->text()).has_value();
}

void frmAutoMsg::txtAutoMsg_GotFocus(int index) {
    if (index != kCycle)
        return;
    m_cycle->selectAll();
    // Unparseable text records 0, which LostFocus would then write back into an emptied box.
    m_valueOnEntry = qint16(Record::wholeNumber(m_cycle->text(), 0, 32767).value_or(0));
}

void frmAutoMsg::txtAutoMsg_KeyPress(int index, int &keyCode) {
    if (index == kMessage) {
        // Enter is refused in the message box; every other key passes.
        if (keyCode == kEnter)
            keyCode = 0;
        return;
    }
    if (index != kCycle)
        return;
    // Only digits and Backspace reach the cycle box; anything else is refused with a beep.
    if (keyCode == kBackspace || (keyCode >= '0' && keyCode <= '9'))
        return;
    keyCode = 0;
    m_context.dialogs()->beep();
}

void frmAutoMsg::txtAutoMsg_LostFocus(int index) {
    // Only an empty box is restored. Invalid non-empty text has already been handled by Validate,
    // which runs first on FocusOut.
    if (index == kCycle && m_cycle->text().isEmpty())
        m_cycle->setText(QString::number(m_valueOnEntry));
}

void frmAutoMsg::txtAutoMsg_Validate(int /*index*/, bool &cancel) {
    // The index is ignored, so leaving the message box checks the cycle box too. After Done,
    // hiding the window raises no refusal.
    if (m_done || cycleValid())
        return;
    cancel = true;
    m_cycle->setText(QString::number(m_valueOnEntry));
    // Taken back before the box opens, so the control the focus was heading for never
    // receives it.
    m_cycle->setFocus(Qt::OtherFocusReason);
    m_cycle->selectAll();
    m_context.dialogs()->messageBox(
        QStringLiteral("Please enter a number between 5 and 99 minutes."),
        QStringLiteral("Cycle Time Invalid Entry"), Dialogs::Icon::Information);
}

bool frmAutoMsg::fieldEvent(int index, QEvent *event) {
    QLineEdit *field = txtAutoMsg(index);
    switch (event->type()) {
    case QEvent::KeyPress: {
        int code = typedCode(static_cast<QKeyEvent *>(event));
        // Keys with no code reach the line edit untouched. A code that the handler sets to 0 is
        // swallowed by returning true.
        if (code == 0)
            return false;
        txtAutoMsg_KeyPress(index, code);
        return code == 0;
    }
    case QEvent::FocusIn:
        // A repeated FocusIn for the box that already has the focus, as when the window is
        // reactivated, does not rerun GotFocus.
        if (field == m_focused)
            return false;
        m_focused = field;
        txtAutoMsg_GotFocus(index);
        if (index == kCycle && static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
            QTimer::singleShot(0, m_cycle, [cycle = m_cycle] { cycle->selectAll(); });
        return false;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus lost to another window or to a popup is not a real leave. No validation runs, and
        // m_focused is kept so that the return is ignored.
        if (field != m_focused || reason == Qt::ActiveWindowFocusReason ||
            reason == Qt::PopupFocusReason)
            return false;
        bool cancel = false;
        txtAutoMsg_Validate(index, cancel);
        // Returning true swallows the FocusOut, since Validate has already put the focus back in
        // the cycle box.
        if (cancel)
            return true;
        m_focused = nullptr;
        txtAutoMsg_LostFocus(index);
        return false;
    }
    default:
        return false;
    }
}

bool frmAutoMsg::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_message)
        return fieldEvent(kMessage, event);
    if (watched == m_cycle)
        return fieldEvent(kCycle, event);
    return QWidget::eventFilter(watched, event);
}

void frmAutoMsg::closeEvent(QCloseEvent *event) {
    // Leaving without Done stores nothing: the list is what its file holds again and
    // the cycle box shows the profile's value.
    if (!m_done) {
        // Reloading from the file discards unsaved Add, Change and Clear ALL edits.
        m_messages.LoadAutoMessages(m_messages.profileName());
        m_cycle->setText(m_profile.fields().cycleText);
    }
    // Clearing m_focused lets the next FocusIn run GotFocus again.
    m_focused = nullptr;
    m_message->clear();
    m_buttons[4]->setEnabled(false);
    m_lineHolder = -1;
    event->accept();
}

void frmAutoMsg::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const qreal dpr = qApp->devicePixelRatio();
    // The backdrop is redrawn only when the device-pixel size changes. For example, 400x300 at
    // ratio 2 expects an 800x600 pixmap.
    if (m_backdrop.size() != size() * dpr)
        m_backdrop = Artwork::windowBackground(size(), dpr);
    p.drawPixmap(0, 0, m_backdrop);
}
