/*
 * Builds the Admin Settings tab on two picture boxes placed in the window and wires them to a
 * session. The constructor places both boxes and fills them. Every page button and strip button
 * starts disabled. The grid gets its model only through attachSettings, and setUpSettingsGrid does
 * nothing before that. followSession ties Retrieve Settings to the context's retrieveAllowed. A
 * return to NotConnected empties the model and switches the page buttons off. appendLine is the
 * ConsoleLog output into txtConsole(0).
 */
#include "admintab.h"

#include "actionbutton.h"
#include "fonts.h"
#include "layout.h"
#include "picturebox.h"
#include "settingsgridmodel.h"
#include "twips.h"
#include "widgets.h"

#include "server/servercontext.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTextCursor>

namespace {

struct Page {
    const char *caption;
    const char *tooltip;
};

// Indexed by page number, which is also each button's id in the QButtonGroup.
constexpr Page Pages[AdminTab::PageCount] = {
    {"Server", "Server Settings"},
    {"FF", "Friendly Fire Settings"},
    {"Misc", "Miscellaneous Settings"},
    {"Voting", "Voting Settings"},
};

} // namespace

AdminTab::AdminTab(QWidget *window)
    : QObject(window), m_panel(new PictureBox(QStringLiteral("pctTab_3"), window)),
      m_strip(new PictureBox(QStringLiteral("pctAdminBut"), window)) {
    setObjectName(QStringLiteral("AdminTab"));
    placeTabParts(m_panel, m_strip, Layout::PanelLeftAdminOptions,
                  QStringLiteral("Admin Settings"));
    buildPanel();
    buildStrip();
}

void AdminTab::buildPanel() {
    m_pages = new QButtonGroup(this);
    m_pages->setObjectName(QStringLiteral("cmdAdminSettingsGroup"));
    m_pages->setExclusive(true);
    // Each page button gets an equal share of the panel width. It is drawn 45 twips narrower than
    // its share, which leaves a gap before the next button.
    const int pitch = Layout::PanelWidth / PageCount;
    for (int i = 0; i < PageCount; ++i) {
        auto *button = new ActionButton(QStringLiteral("cmdAdminSettings_%1").arg(i),
                                        QString::fromLatin1(Pages[i].caption), m_panel);
        button->setToolTip(QString::fromLatin1(Pages[i].tooltip));
        button->setCheckable(true);
        // Nothing in this class enables the page buttons; sessionStateChanged disables them again.
        button->setEnabled(false);
        Twips::place(button, i * pitch, 0, pitch - 45, Layout::ButtonHeight);
        // The exclusive group lets only one page button be checked, and its id gives the page
        // index.
        m_pages->addButton(button, i);
        m_pageButtons[i] = button;
    }

    m_grid =
        Widgets::grid(m_panel, QStringLiteral("flexgridAdmin"), QStringLiteral("Server settings"));
    m_grid->horizontalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setMouseTracking(true);
    // Positions and sizes here are in twips, which Twips::place converts.
    Twips::place(m_grid, 0, 420, Layout::PanelWidth, 2205);

    m_help = new QPlainTextEdit(m_panel);
    m_help->setObjectName(QStringLiteral("txtAdminHelp"));
    m_help->setAccessibleName(QStringLiteral("Setting help"));
    m_help->setReadOnly(true);
    m_help->document()->setDocumentMargin(2);
    Twips::place(m_help, 0, 2670, Layout::PanelWidth, 690);

    Widgets::label(m_panel, QStringLiteral("label1_11"), QStringLiteral("Console:"), 0, 3400, 1500);
    m_log = new QPlainTextEdit(m_panel);
    m_log->setObjectName(QStringLiteral("txtConsole_0"));
    m_log->setAccessibleName(QStringLiteral("Console log"));
    m_log->setFont(Fonts::font(Fonts::SansSerif, 8));
    m_log->setReadOnly(true);
    m_log->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_log->document()->setDocumentMargin(2);
    Twips::place(m_log, 0, 3640, Layout::PanelWidth, 930);

    m_input = new QLineEdit(m_panel);
    m_input->setObjectName(QStringLiteral("txtConsole_1"));
    m_input->setAccessibleName(QStringLiteral("Console message"));
    m_input->setFont(Fonts::font(Fonts::SansSerif, 8));
    // The input holds at most 124 characters.
    m_input->setMaxLength(124);
    m_input->setToolTip(QStringLiteral("Press the Up Arrow to Repeat the last Message."));
    Twips::place(m_input, 0, 4620, Layout::PanelWidth, 330);
}

void AdminTab::buildStrip() {
    const int top = Layout::StripButtonTop;
    m_cmdRetrieve = new ActionButton(QStringLiteral("cmdRetrieve_0"),
                                     QStringLiteral("Retrieve Settings"), m_strip);
    Twips::place(m_cmdRetrieve, 90, top, 1720, Layout::ButtonHeight);
    m_cmdApply = new ActionButton(QStringLiteral("cmdApplySettings"),
                                  QStringLiteral("Apply Settings"), m_strip);
    Twips::place(m_cmdApply, 1960, top, 1720, Layout::ButtonHeight);
    m_cmdCancel = new ActionButton(QStringLiteral("cmdCancelSettings"),
                                   QStringLiteral("Cancel Changes"), m_strip);
    Twips::place(m_cmdCancel, 3830, top, 1720, Layout::ButtonHeight);
    for (ActionButton *button : {m_cmdRetrieve, m_cmdApply, m_cmdCancel})
        button->setEnabled(false);
}

void AdminTab::attachSettings(SettingsGridModel *model, QAbstractItemDelegate *delegate) {
    m_model = model;
    m_grid->setModel(model);
    m_grid->setItemDelegate(delegate);
    // Every column from HelpText up to ColumnCount is hidden.
    for (int column = SettingsGridModel::HelpText; column < SettingsGridModel::ColumnCount;
         ++column)
        m_grid->setColumnHidden(column, true);
    setUpSettingsGrid();
}

void AdminTab::setUpSettingsGrid() {
    // Before attachSettings there is no model, and the column widths are left as they are.
    if (!m_model)
        return;
    QHeaderView *header = m_grid->horizontalHeader();
    // 2815 and 1230 twips, converted to pixels.
    header->resizeSection(SettingsGridModel::Label, Twips::toPixels(2815));
    header->resizeSection(SettingsGridModel::Value, Twips::toPixels(1230));
}

ActionButton *AdminTab::cmdAdminSettings(int index) const {
    // Any index outside 0 to PageCount - 1 yields nullptr instead of reading past the array.
    return (index >= 0 && index < PageCount) ? m_pageButtons[index] : nullptr;
}

void AdminTab::moveConsoleCaretToEnd() {
    QTextCursor cursor = m_log->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_log->setTextCursor(cursor);
    m_log->ensureCursorVisible();
}

void AdminTab::appendLine(const QString &line) {
    // Moving the caret first makes the text go at the end even after the user clicked or selected
    // elsewhere. Moving it again scrolls the new line into view.
    moveConsoleCaretToEnd();
    // The log holds one paragraph per line; the design wrote CR LF before each one.
    m_log->insertPlainText(QLatin1Char('\n') + line);
    moveConsoleCaretToEnd();
}

void AdminTab::followSession(const ServerContext &context) {
    // The context's bool goes straight to setEnabled.
    connect(&context, &ServerContext::retrieveAllowedChanged, m_cmdRetrieve, &QWidget::setEnabled);
    connect(&context, &ServerContext::stateChanged, this,
            [this, &context] { sessionStateChanged(context); });
    // The signal fires only on change, so the button takes the current value here.
    m_cmdRetrieve->setEnabled(context.retrieveAllowed());
}

void AdminTab::sessionStateChanged(const ServerContext &context) {
    // Only the move to NotConnected acts; every other state leaves the grid and the buttons as
    // they are.
    if (context.state() != ServerContext::SessionState::NotConnected)
        return;
    if (m_model)
        m_model->clear();
    for (ActionButton *page : m_pageButtons) {
        // The highlight is cleared too, so a later enable shows no leftover highlight; the checked
        // state is not touched.
        page->setHighlighted(false);
        page->setEnabled(false);
    }
}
