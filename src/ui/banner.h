#pragma once

#include "admin/playeractions.h"
#include "util/statusbanner.h"

#include <QFont>
#include <QObject>

class AniLabel;
class Clock;
class ImageList;
class PictureBox;
class QLabel;

// The status banner in the banner area pctFlexBut(1): two pulsing lines lblMsg(0) and
// lblMsg(1) that report an outcome for a few seconds, and the hint line lblInfo that
// shows while no banner is up.
//
// Banners may overlap: a banner started while another is up replaces its texts and
// colours and waits its own time. Only the banner started last returns the area to idle
// when it ends; an earlier one that ends meanwhile leaves the newer one on screen.
class Banner : public QObject, public StatusBanner, public CountdownDisplay {
    Q_OBJECT
public:
    // The colours of the two schemes, stored as 0xBBGGRR.
    static constexpr quint32 SuccessFore = 0xFFFF00;
    static constexpr quint32 SuccessBack = 0xFFC0FF;
    static constexpr quint32 ErrorFore = 0x8080FF;
    static constexpr quint32 ErrorBack = 0x80FFFF;
    // A second line longer than this switches to the small serif font.
    static constexpr int ShortLineLength = 12;

    // Builds the two lines and the hint line inside the area. The images and the clock
    // must outlive the banner.
    Banner(PictureBox *area, const ImageList *images, Clock *clock, QObject *parent = nullptr);

    AniLabel *lblMsg(int index) const;
    QLabel *lblInfo() const { return m_info; }
    PictureBox *area() const { return m_area; }
    const ImageList *images() const { return m_images; }

    QCoro::Task<> ShowStatusMessage(QString lineOne, QString lineTwo, int errorFlag,
                                    int seconds) override;

    // The kick and ban countdown. Starting one makes it the newest banner, so an
    // earlier banner that ends meanwhile leaves it on screen.
    void startCountdown(const QString &lineOne, const QString &lineTwo, bool visible) override;
    void setCountdownLine(const QString &lineOne) override;
    void endCountdown(int imageIndex) override;

    // Fore and back colour of both lines from the scheme the error flag chooses.
    void setScheme(int errorFlag);
    // Switches the pulsing off and hides both lines.
    void hideMessages();
    // Image 1..6 of the image list behind the area; 0 removes the picture.
    void setBackground(int imageIndex);
    bool hasBackground(int imageIndex) const;

    // The font of the second line for a text: its design font for a short text, the
    // small serif font for a long one.
    static QFont lineTwoFont(const QFont &current, const QString &text);
    static QFont lineTwoDesignFont(const QFont &current);

signals:
    // A press on either line; a running countdown takes it as calling the action off.
    void messageClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showIdle();

    PictureBox *m_area;
    const ImageList *m_images;
    Clock *m_clock;
    AniLabel *m_lines[2];
    QLabel *m_info;
    quint64 m_latest = 0;
};
