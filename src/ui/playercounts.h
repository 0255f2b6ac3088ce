#pragma once

#include <QObject>

class PictureBox;
class QLabel;
class QWidget;

// The player-count area pctLabels left of the panels: the Axis, Allied and Total counts
// and the map label below them.
class PlayerCounts : public QObject {
    Q_OBJECT
public:
    explicit PlayerCounts(QWidget *window);

    PictureBox *pctLabels() const { return m_area; }
    QLabel *lblAxis() const { return m_lblAxis; }
    QLabel *lblAllied() const { return m_lblAllied; }
    QLabel *lblTotPlayers() const { return m_lblTotPlayers; }
    QLabel *lblMap() const { return m_lblMap; }

    // Counts back to "0" as before any reply; the map label keeps its map.
    void clearCounts();

private:
    PictureBox *m_area;
    QLabel *m_lblAxis = nullptr;
    QLabel *m_lblAllied = nullptr;
    QLabel *m_lblTotPlayers = nullptr;
    QLabel *m_lblMap = nullptr;
};
