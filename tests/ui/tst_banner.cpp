/*
 * Tests for the status banner and for WaitSeconds, both run on a FakeClock that moves only when a
 * test advances it (or by itself under auto-advance). WaitSeconds ends at a whole-second boundary:
 * start rounded down to the second, plus the seconds. ShowStatusMessage returns a coroutine task.
 * Each test holds that task, advances the clock past its end, then runs it to completion with
 * QCoro::waitFor, so no coroutine is left waiting. While a message is up, both message labels
 * pulse over background 0 and the info label is hidden. At the end the banner goes back to idle:
 * labels hidden, info shown, Banner background. It does so only if no later message has taken
 * over.
 */
#include "support/fakeclock.h"
#include "ui/anilabel.h"
#include "ui/banner.h"
#include "ui/colors.h"
#include "ui/imagelist.h"
#include "ui/picturebox.h"
#include "util/clock.h"

#include <QCoroTask>
#include <QLabel>
#include <QTest>

#include <memory>

// The status banner and the whole-second wait, with a clock the test moves by hand.
class TestBanner : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void waitSecondsArithmetic_data();
    void waitSecondsArithmetic();
    void waitSecondsSleepsUntilTheBoundary();

    void bannerShowsThenReturnsToIdle();
    void lineTwoFont_data();
    void lineTwoFont();
    void colourSchemes_data();
    void colourSchemes();
    void zeroSecondBanner();
    void laterBannerKeepsItsOwnTime();
    void earlierBannerOutlastingLaterOneEndsIdle();
    void bannerDeletedWhileWaiting();
    void pulseRunsOnlyWhileAnimatedAndVisible();

private:
    // Seconds become milliseconds for the clock.
    void advanceSeconds(int seconds) { m_clock->advance(seconds * 1000); }

    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<ImageList> m_images;
    // Owned by m_host through Qt parenting, so these pointers are not deleted here.
    PictureBox *m_area = nullptr;
    Banner *m_banner = nullptr;
};

void TestBanner::init() {
    m_host = std::make_unique<QWidget>();
    m_host->resize(400, 140);
    m_area = new PictureBox(QStringLiteral("pctFlexBut_1"), m_host.get());
    m_area->setGeometry(0, 0, 376, 120);
    // Starts on a whole second, so a banner of n seconds ends exactly n*1000 ms later.
    m_clock = std::make_unique<FakeClock>(10'000);
    m_images = std::make_unique<ImageList>(m_area->size(), 1.0);
    m_banner = new Banner(m_area, m_images.get(), m_clock.get(), m_host.get());
    // The idle background, which the banner restores when a message ends.
    m_banner->setBackground(ImageList::Banner);
    m_host->show();
}

void TestBanner::cleanup() {
    // The host goes first, taking the banner with it, because the banner holds pointers to the
    // image list and clock reset after it.
    m_host.reset();
    m_images.reset();
    m_clock.reset();
}

// Expected elapsed time = (start rounded down to the second + seconds) minus start. For 12345 ms
// and 5 s: 12000+5000-12345 = 4655.
void TestBanner::waitSecondsArithmetic_data() {
    QTest::addColumn<qint64>("startMs");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<qint64>("elapsedMs");

    QTest::newRow("2 s started 100 ms before a boundary") << qint64(900) << 2 << qint64(1100);
    QTest::newRow("2 s started on a boundary") << qint64(1000) << 2 << qint64(2000);
    QTest::newRow("1 s started 1 ms before a boundary") << qint64(999) << 1 << qint64(1);
    QTest::newRow("1 s started just after a boundary") << qint64(1001) << 1 << qint64(999);
    QTest::newRow("0 s returns at once") << qint64(1500) << 0 << qint64(0);
    QTest::newRow("5 s in the middle of a second") << qint64(12'345) << 5 << qint64(4655);
    // 50 days is 4,320,000,000 ms, above 2^32, so times must stay 64-bit:
    // 4320000000+3000-4320000400 = 2600.
    QTest::newRow("after 50 days of up-time") << qint64(4'320'000'400) << 3 << qint64(2600);
}

void TestBanner::waitSecondsArithmetic() {
    QFETCH(qint64, startMs);
    QFETCH(int, seconds);
    QFETCH(qint64, elapsedMs);
    FakeClock clock(startMs);
    clock.setAutoAdvance(true);
    QCoro::waitFor(WaitSeconds(&clock, seconds));
    QCOMPARE(clock.tickMs() - startMs, elapsedMs);
    // The wait slept through the time instead of polling it.
    QCOMPARE(clock.sleptMs(), elapsedMs);
}

void TestBanner::waitSecondsSleepsUntilTheBoundary() {
    FakeClock clock(900);
    bool done = false;
    auto wait = [](FakeClock *c, bool *flag) -> QCoro::Task<> {
        co_await WaitSeconds(c, 2);
        *flag = true;
    };
    auto task = wait(&clock, &done);
    // The coroutine is parked on the clock as a sleeper, not finished.
    QCOMPARE(clock.sleepers(), 1);
    // 900+1099 = 1999, one millisecond short of the 2000 boundary.
    clock.advance(1099);
    QVERIFY(!done);
    clock.advance(1);
    QCoro::waitFor(std::move(task));
    QVERIFY(done);
}

void TestBanner::bannerShowsThenReturnsToIdle() {
    // Two seconds from 10000, so it ends at 12000.
    auto task = m_banner->ShowStatusMessage(QStringLiteral("Kicked"), QStringLiteral("Bob"), 0, 2);
    AniLabel *one = m_banner->lblMsg(0);
    AniLabel *two = m_banner->lblMsg(1);
    QVERIFY(m_banner->hasBackground(0));
    QVERIFY(m_banner->lblInfo()->isHidden());
    QCOMPARE(one->text(), QStringLiteral("Kicked"));
    QCOMPARE(two->text(), QStringLiteral("Bob"));
    QVERIFY(one->isVisible() && two->isVisible());
    QVERIFY(one->isAnimated() && two->isAnimated());
    QVERIFY(one->isPulsing() && two->isPulsing());

    // Started on a whole second, the banner is still up a millisecond before its time.
    m_clock->advance(1999);
    QVERIFY(one->isVisible() && two->isVisible());
    QVERIFY(m_banner->lblInfo()->isHidden());
    m_clock->advance(1);
    QCoro::waitFor(std::move(task));
    QVERIFY(one->isHidden() && two->isHidden());
    QVERIFY(!one->isAnimated() && !two->isAnimated());
    QVERIFY(!one->isPulsing() && !two->isPulsing());
    QVERIFY(m_banner->lblInfo()->isVisible());
    QVERIFY(m_banner->hasBackground(ImageList::Banner));
}

void TestBanner::lineTwoFont_data() {
    QTest::addColumn<QString>("lineTwo");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");

    // More than 12 characters switches line two to MS Serif 6. Blanks count: "Change Maps " is
    // exactly 12 and keeps MS Sans Serif 8.
    QTest::newRow("empty") << QString() << "MS Sans Serif" << 8;
    QTest::newRow("12 characters") << "123456789012"
                                   << "MS Sans Serif" << 8;
    QTest::newRow("13 characters") << "1234567890123"
                                   << "MS Serif" << 6;
    QTest::newRow("12 with blanks") << "Change Maps "
                                    << "MS Sans Serif" << 8;
    QTest::newRow("long name") << "[Clan]LongPlayerName"
                               << "MS Serif" << 6;
}

void TestBanner::lineTwoFont() {
    QFETCH(QString, lineTwo);
    QFETCH(QString, family);
    QFETCH(int, points);
    const QFont lineOneFont = m_banner->lblMsg(0)->font();
    auto task = m_banner->ShowStatusMessage(QStringLiteral("Kicked"), lineTwo, 0, 1);
    QCOMPARE(m_banner->lblMsg(1)->font().family(), family);
    QCOMPARE(m_banner->lblMsg(1)->font().pointSize(), points);
    // Only line two's font changes; line one keeps its font.
    QCOMPARE(m_banner->lblMsg(0)->font(), lineOneFont);
    advanceSeconds(1);
    QCoro::waitFor(std::move(task));
    // When the message ends, line two goes back to MS Sans Serif 8.
    QCOMPARE(m_banner->lblMsg(1)->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(m_banner->lblMsg(1)->font().pointSize(), 8);
}

void TestBanner::colourSchemes_data() {
    QTest::addColumn<int>("errorFlag");
    QTest::addColumn<quint32>("fore");
    QTest::addColumn<quint32>("back");

    // Colours are BGR values. Any non-zero flag, negative or large, gets the error scheme.
    QTest::newRow("success") << 0 << quint32(0xFFFF00) << quint32(0xFFC0FF);
    QTest::newRow("error 1") << 1 << quint32(0x8080FF) << quint32(0x80FFFF);
    QTest::newRow("error 255") << 255 << quint32(0x8080FF) << quint32(0x80FFFF);
    QTest::newRow("error -1") << -1 << quint32(0x8080FF) << quint32(0x80FFFF);
}

void TestBanner::colourSchemes() {
    QFETCH(int, errorFlag);
    QFETCH(quint32, fore);
    QFETCH(quint32, back);
    // Start from the other scheme so that a scheme left over cannot pass the test.
    m_banner->setScheme(errorFlag == 0 ? 1 : 0);
    auto task = m_banner->ShowStatusMessage(QStringLiteral("Login"), QStringLiteral("Failed"),
                                            errorFlag, 2);
    for (int i = 0; i < 2; ++i) {
        // Compared in BGR, converted back from the label's QColor.
        QCOMPARE(bgrFromColor(m_banner->lblMsg(i)->foreColor()), fore);
        QCOMPARE(bgrFromColor(m_banner->lblMsg(i)->backColor()), back);
    }
    // The success scheme in RGB: cyan on pink.
    QCOMPARE(colorFromBgr(0xFFFF00), QColor(0, 255, 255));
    // Let the task end so no sleeper is left on the clock.
    advanceSeconds(2);
    QCoro::waitFor(std::move(task));
}

void TestBanner::zeroSecondBanner() {
    m_banner->lblInfo()->show();
    QList<bool> hadPicture;
    connect(m_area, &PictureBox::pictureChanged, this,
            [this, &hadPicture] { hadPicture << m_area->hasPicture(); });
    auto task = m_banner->ShowStatusMessage(QStringLiteral("Done"), QString(), 0, 0);
    QCoro::waitFor(std::move(task));
    // With zero seconds the picture is removed, then restored at once.
    QCOMPARE(hadPicture, (QList<bool>{false, true}));
    QVERIFY(m_banner->hasBackground(ImageList::Banner));
    QVERIFY(m_banner->lblMsg(0)->isHidden());
    QVERIFY(m_banner->lblMsg(1)->isHidden());
    QVERIFY(m_banner->lblInfo()->isVisible());
}

// First ends at 13000, second, started at 11000 for 4 s, at 15000.
void TestBanner::laterBannerKeepsItsOwnTime() {
    auto first = m_banner->ShowStatusMessage(QStringLiteral("Warned"), QStringLiteral("Al"), 0, 3);
    advanceSeconds(1);
    auto second =
        m_banner->ShowStatusMessage(QStringLiteral("Unable to"), QStringLiteral("Restart"), 1, 4);
    // The first banner's time runs out while the second one is up: the second stays.
    advanceSeconds(2);
    QCoro::waitFor(std::move(first));
    QVERIFY(m_banner->lblMsg(0)->isVisible());
    QCOMPARE(m_banner->lblMsg(0)->text(), QStringLiteral("Unable to"));
    // The second message's error colours are still on show after the first ended.
    QCOMPARE(bgrFromColor(m_banner->lblMsg(0)->foreColor()), Banner::ErrorFore);
    QVERIFY(m_banner->lblInfo()->isHidden());
    QVERIFY(m_banner->hasBackground(0));

    advanceSeconds(2);
    QCoro::waitFor(std::move(second));
    QVERIFY(m_banner->lblMsg(0)->isHidden());
    QVERIFY(m_banner->lblInfo()->isVisible());
    QVERIFY(m_banner->hasBackground(ImageList::Banner));
}

// First runs 10000–15000, second 10000–11000; the second's end brings idle.
void TestBanner::earlierBannerOutlastingLaterOneEndsIdle() {
    auto first = m_banner->ShowStatusMessage(QStringLiteral("Kicking"), QStringLiteral("Al"), 0, 5);
    auto second =
        m_banner->ShowStatusMessage(QStringLiteral("Message"), QStringLiteral("Sent"), 0, 1);
    advanceSeconds(1);
    QCoro::waitFor(std::move(second));
    QVERIFY(m_banner->lblMsg(0)->isHidden());
    QVERIFY(m_banner->lblInfo()->isVisible());
    // The earlier banner ends later and changes nothing visible.
    m_banner->lblInfo()->hide();
    m_banner->setBackground(ImageList::BannerOptions);
    advanceSeconds(4);
    QCoro::waitFor(std::move(first));
    QVERIFY(m_banner->lblInfo()->isHidden());
    QVERIFY(m_banner->hasBackground(ImageList::BannerOptions));
}

// Deleting the host deletes the banner mid-wait; the task must still end and leave no sleeper.
void TestBanner::bannerDeletedWhileWaiting() {
    auto task = m_banner->ShowStatusMessage(QStringLiteral("Kicked"), QStringLiteral("Al"), 0, 2);
    m_host.reset();
    advanceSeconds(2);
    QCoro::waitFor(std::move(task));
    QCOMPARE(m_clock->sleepers(), 0);
}

void TestBanner::pulseRunsOnlyWhileAnimatedAndVisible() {
    AniLabel *label = m_banner->lblMsg(0);
    // Given a known fore colour, which the label must return to when animation stops.
    label->setForeColor(colorFromBgr(Banner::SuccessFore));
    label->setBackColor(colorFromBgr(Banner::SuccessBack));
    label->setAnimated(true);
    // Animated but not yet shown, so it does not pulse.
    QVERIFY(!label->isPulsing()); // still hidden
    label->show();
    QVERIFY(label->isPulsing());
    const QColor start = label->currentTextColor();
    // The text colour must change on its own within 2 s while pulsing.
    QTRY_VERIFY_WITH_TIMEOUT(label->currentTextColor() != start, 2000);
    label->setAnimated(false);
    QVERIFY(!label->isPulsing());
    QCOMPARE(label->currentTextColor(), label->foreColor());
}

QTEST_MAIN(TestBanner)
#include "tst_banner.moc"
