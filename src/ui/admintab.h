#pragma once

#include "util/consolelog.h"

#include <QObject>

class ActionButton;
class PictureBox;
class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class ServerContext;
class QAbstractItemDelegate;
class SettingsGridModel;

// The "Admin Settings" tab: the panel pctTab(3) with the settings grid, its page buttons
// and help box, and the console panel; and the strip pctAdminBut with Retrieve, Apply and
// Cancel.
class AdminTab : public QObject, public ConsoleLog {
    Q_OBJECT
public:
    explicit AdminTab(QWidget *window);

    // Retrieve Settings follows the context; Stop empties the grid and switches the page
    // buttons off.
    void followSession(const ServerContext &context);

    PictureBox *panel() const { return m_panel; }
    PictureBox *strip() const { return m_strip; }

    QTableView *flexgridAdmin() const { return m_grid; }
    // The settings grid's model and editors, which the settings controller owns; the
    // grid is empty until they are attached.
    void attachSettings(SettingsGridModel *model, QAbstractItemDelegate *delegate);
    SettingsGridModel *settingsModel() const { return m_model; }
    // The two visible column widths, as the window's load sets them.
    void setUpSettingsGrid();

    ActionButton *cmdAdminSettings(int index) const;
    QButtonGroup *settingsPages() const { return m_pages; }
    QPlainTextEdit *txtAdminHelp() const { return m_help; }

    // txtConsole(0), the log, and txtConsole(1), the one-line input.
    QPlainTextEdit *consoleLog() const { return m_log; }
    QLineEdit *consoleInput() const { return m_input; }
    void moveConsoleCaretToEnd();
    void appendLine(const QString &line) override;

    ActionButton *cmdRetrieve() const { return m_cmdRetrieve; }
    ActionButton *cmdApplySettings() const { return m_cmdApply; }
    ActionButton *cmdCancelSettings() const { return m_cmdCancel; }

    static constexpr int PageCount = 4;

private:
    void sessionStateChanged(const ServerContext &context);
    void buildPanel();
    void buildStrip();

    PictureBox *m_panel;
    PictureBox *m_strip;
    QTableView *m_grid = nullptr;
    SettingsGridModel *m_model = nullptr;
    ActionButton *m_pageButtons[PageCount] = {};
    QButtonGroup *m_pages = nullptr;
    QPlainTextEdit *m_help = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QLineEdit *m_input = nullptr;
    ActionButton *m_cmdRetrieve = nullptr;
    ActionButton *m_cmdApply = nullptr;
    ActionButton *m_cmdCancel = nullptr;
};
