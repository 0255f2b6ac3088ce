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
#include "util/links.h"
#include "widgets.h"

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

namespace {

struct Field {
    const char *caption;
    const char *text;
    int maxLength;
};

// Address, user name, password, refresh, kick delay, console port, game port.
constexpr Field Fields[OptionsTab::OptionCount] = {
    {"IP Address", "0.0.0.0", 0},      {"Username", "username", 0},
    {"Password", "changeme", 0},       {"Refresh", "10", 3},
    {"Kick Delay", "10", 2},           {"Rmt. Console Port", "4711", 5},
    {"Join Game on Port", "14567", 5},
};

struct Reason {
    const char *caption;
    const char *message;
};

constexpr Reason Reasons[3] = {
    {"Teamkilling", "for TeamKilling!!!\r\n"},
    {"Vehicle Whore", "Please Don't Shoot your \r\nTeammates Vehicles!!!\r\n"},
    {"Obscene Language", "Please Watch Your Language!!!\r\n"},
};

constexpr int CaptionMaxLength = 20;
constexpr int MessageMaxLength = 104;

// Two columns of label and field: texts on the left, numbers on the right.
constexpr int RowTop = 600;
constexpr int RowPitch = 400;
constexpr int LeftLabelWidth = 880;
constexpr int LeftFieldLeft = 900;
constexpr int LeftFieldWidth = 1220;
constexpr int RightLabelLeft = 2180;
constexpr int RightLabelWidth = 1120;
constexpr int RightFieldLeft = 3320;
constexpr int RightFieldWidth = 620;
constexpr int RefreshFieldWidth = 360;

// The reasons: caption fields on the left, message boxes on the right.
constexpr int ReasonTop = 2700;
constexpr int ReasonPitch = 460;
constexpr int CaptionWidth = 1640;
constexpr int MessageLeft = 1700;
constexpr int MessageHeight = 440;

} // namespace

const QString OptionsTab::ExampleIdleText = QStringLiteral(
    "Clicking the Message Textboxes will show an example of the message broadcast to the "
    "server on Warn/kick/Ban actions on players.");

OptionsTab::OptionsTab(QWidget *window, const Environment &env)
    : QObject(window), m_env(env), m_panel(new PictureBox(QStringLiteral("pctTab_2"), window)),
      m_strip(new PictureBox(QStringLiteral("pctFlexBut_2"), window)) {
    setObjectName(QStringLiteral("OptionsTab"));
    m_panel->setAccessibleName(QStringLiteral("Options"));
    m_strip->setAccessibleName(QStringLiteral("Options buttons"));
    Twips::place(m_panel, Layout::PanelLeftAdminOptions, Layout::PanelTop, Layout::PanelWidth,
                 Layout::PanelHeight);
    Twips::place(m_strip, Layout::StripLeft, Layout::StripTop, Layout::StripWidth,
                 Layout::StripHeight);
    m_panel->setMouseTracking(true);
    connect(m_panel, &PictureBox::mouseMoved, this, &OptionsTab::pctTab_MouseMove);
    buildServerRow();
    buildFields();
    buildMessages();
    buildExampleAndLinks();
    buildStrip();

    m_tmrElapsedTime = new QTimer(this);
    m_tmrElapsedTime->setObjectName(QStringLiteral("tmrElapsedTime"));
    m_tmrElapsedTime->setInterval(1500);
}

void OptionsTab::buildServerRow() {
    Widgets::label(m_panel, QStringLiteral("label1_12"), QStringLiteral("Server"), 0, 30, 560);
    m_combo = new QComboBox(m_panel);
    m_combo->setObjectName(QStringLiteral("Combo1"));
    m_combo->setAccessibleName(QStringLiteral("Server"));
    Twips::place(m_combo, 580, 0, 2140, 330);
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
    for (int i = 0; i < OptionCount; ++i) {
        const bool left = i < 3;
        const int row = left ? i : i - 3;
        const int top = RowTop + row * RowPitch;
        const QString caption = QString::fromLatin1(Fields[i].caption);
        QLabel *label = Widgets::label(m_panel, QStringLiteral("label1_%1").arg(i), caption,
                                       left ? 0 : RightLabelLeft, top - 50,
                                       left ? LeftLabelWidth : RightLabelWidth, 400);
        label->setWordWrap(true);
        int width = left ? LeftFieldWidth : RightFieldWidth;
        if (i == 3)
            width = RefreshFieldWidth;
        m_options[i] = Widgets::lineEdit(m_panel, QStringLiteral("txtOptions_%1").arg(i), caption,
                                         QString::fromLatin1(Fields[i].text), Fields[i].maxLength,
                                         left ? LeftFieldLeft : RightFieldLeft, top, width);
        label->setBuddy(m_options[i]);
    }
    m_options[2]->setEchoMode(QLineEdit::Password);
    m_refreshUnit = Widgets::label(m_panel, QStringLiteral("label1_18"), QStringLiteral(" sec "),
                                   RightFieldLeft + RefreshFieldWidth + 15, RowTop + 30,
                                   Layout::PanelWidth - RightFieldLeft - RefreshFieldWidth - 15);
    m_refreshUnit->setAccessibleName(QStringLiteral("seconds"));

    m_label4 = Widgets::label(m_panel, QStringLiteral("Label4"), Links::MakerWebAddressText, 0,
                              RowTop + 3 * RowPitch + 40, LeftFieldLeft + LeftFieldWidth);
    m_label4->setAccessibleName(QStringLiteral("Web site"));
    m_label4->setToolTip(Links::MakerWebAddress);
    m_label4->setCursor(Qt::PointingHandCursor);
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
    for (int reason = 0; reason < 3; ++reason) {
        const int top = ReasonTop + reason * ReasonPitch;
        const int captionIndex = 2 * reason;
        const int messageIndex = captionIndex + 1;
        m_mnuOpt[captionIndex] = Widgets::lineEdit(
            m_panel, QStringLiteral("txtMnuOpt_%1").arg(captionIndex),
            QStringLiteral("Menu Caption %1").arg(reason + 1),
            QString::fromLatin1(Reasons[reason].caption), CaptionMaxLength, 0, top, CaptionWidth);
        auto *message =
            new MultiLineTextBox(QStringLiteral("txtMnuOpt_%1").arg(messageIndex), m_panel);
        message->setAccessibleName(QStringLiteral("Message %1").arg(reason + 1));
        message->setMaxLength(MessageMaxLength);
        message->document()->setDocumentMargin(1);
        message->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        message->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Twips::place(message, MessageLeft, top, Layout::PanelWidth - MessageLeft, MessageHeight);
        m_mnuOpt[messageIndex] = message;
        setMnuOptText(messageIndex, QString::fromLatin1(Reasons[reason].message));
    }
}

void OptionsTab::buildExampleAndLinks() {
    const int labelTop = ReasonTop + 3 * ReasonPitch - 20;
    Widgets::label(m_panel, QStringLiteral("label1_15"),
                   QStringLiteral("Message Broadcast to Server:"), 0, labelTop, 3000);
    m_image1 = new QLabel(m_panel);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setAccessibleName(QStringLiteral("Donate"));
    m_image1->setToolTip(QStringLiteral("Donate"));
    m_image1->setCursor(Qt::PointingHandCursor);
    m_image1->setPixmap(Artwork::donationBadge(qApp->devicePixelRatio()));
    m_image1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_image1->installEventFilter(this);
    Twips::place(m_image1, Layout::PanelWidth - 1200, labelTop - 40, 1200, 270);

    m_txtBC = new QLabel(m_panel);
    m_txtBC->setObjectName(QStringLiteral("txtBC"));
    m_txtBC->setAccessibleName(QStringLiteral("Message Broadcast to Server"));
    m_txtBC->setFocusPolicy(Qt::NoFocus);
    m_txtBC->setWordWrap(true);
    m_txtBC->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_txtBC->setAutoFillBackground(true);
    m_txtBC->setBackgroundRole(QPalette::Base);
    m_txtBC->setForegroundRole(QPalette::Text);
    m_txtBC->setMargin(2);
    m_txtBC->setFont(Fonts::font(Fonts::SansSerif, 7));
    const int top = labelTop + Layout::LabelHeight + 20;
    Twips::place(m_txtBC, 0, top, Layout::PanelWidth, Layout::PanelHeight - top);
    showExampleIdle();
}

void OptionsTab::buildStrip() {
    const int top = Layout::StripButtonTop;
    m_cmdAutoMsg =
        new ActionButton(QStringLiteral("cmdAutoMsg"), QStringLiteral("Auto Messages"), m_strip);
    Twips::place(m_cmdAutoMsg, 90, top, 1720, Layout::ButtonHeight);
    m_cmdCancel =
        new ActionButton(QStringLiteral("cmdCancelOptions"), QStringLiteral("Cancel"), m_strip);
    Twips::place(m_cmdCancel, 1960, top, 1720, Layout::ButtonHeight);
    m_cmdSave = new ActionButton(QStringLiteral("cmdSaveOptions"), QStringLiteral("Save"), m_strip);
    Twips::place(m_cmdSave, 3830, top, 1720, Layout::ButtonHeight);
    m_cmdCancel->setEnabled(false);
    m_cmdSave->setEnabled(false);
}

QLineEdit *OptionsTab::txtOptions(int index) const {
    return (index >= 0 && index < OptionCount) ? m_options[index] : nullptr;
}

QWidget *OptionsTab::txtMnuOpt(int index) const {
    return (index >= 0 && index < MnuOptCount) ? m_mnuOpt[index] : nullptr;
}

QString OptionsTab::mnuOptText(int index) const {
    if (auto *line = qobject_cast<QLineEdit *>(txtMnuOpt(index)))
        return line->text();
    if (auto *box = qobject_cast<MultiLineTextBox *>(txtMnuOpt(index))) {
        QString text = box->toPlainText();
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
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        box->setPlainText(plain);
    }
}

void OptionsTab::showExampleIdle() {
    m_txtBC->setAlignment(Qt::AlignCenter);
    m_txtBC->setText(ExampleIdleText);
}

ActionButton *OptionsTab::cmdServer(int index) const {
    return (index == 0 || index == 1) ? m_cmdServer[index] : nullptr;
}

void OptionsTab::setOptionsChanged(bool changed) {
    m_optionsChanged = changed;
    m_cmdSave->setEnabled(changed);
    m_cmdCancel->setEnabled(changed);
}

void OptionsTab::Label4_MouseMove() {
    setLinkUnderlined(true);
}

void OptionsTab::pctTab_MouseMove() {
    if (m_label4->font().underline())
        setLinkUnderlined(false);
}

void OptionsTab::Label4_Click() {
    m_env.desktop->openUrl(Links::MakerWebAddress);
}

void OptionsTab::Image1_Click() {
    m_env.desktop->openUrl(Links::DonationAddress);
}

bool OptionsTab::eventFilter(QObject *watched, QEvent *event) {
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
    QFont font = m_label4->font();
    font.setUnderline(on);
    m_label4->setFont(font);
}
