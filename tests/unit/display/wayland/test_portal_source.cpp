// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures through the desktop portal, against a fake portal on a private
// session bus: a picture, a refusal, no answer at all, an older portal's
// request path, a portal that refuses the call, and none on the bus. Each
// ends at once or within the limit set for the answer, and says how.

#include "platform/display/wayland/portal_source.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Outcome = platform::PortalSource::Outcome;

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
constexpr int kShortLimitMs = 400;
// A second limit for the same waits: what follows the limit set lengthens
// with it by their difference, on any machine, while what the machine adds
// (the bus, a late wakeup) stays the same in both.
constexpr int kLongLimitMs = 1600;
constexpr int kStartMs = 10000;

bool portalOnBus()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kPortal);
}

// The fake portal, running while it lives.
class FakePortal
{
public:
    explicit FakePortal(const QStringList &args)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(FAKE_PORTAL)} + args);
        while (!process_.canReadLine() && process_.waitForReadyRead(kStartMs)) {
        }
        ready_ = process_.readLine().trimmed() == "ready";
    }

    ~FakePortal()
    {
        process_.kill();
        process_.waitForFinished();
        // The next fake can own the name only once this one's is gone.
        QElapsedTimer clock;
        clock.start();
        while (portalOnBus() && clock.elapsed() < kStartMs)
            QThread::msleep(10);
    }

    bool ready() const { return ready_; }

    // What it printed about the requests it took.
    QString requests()
    {
        process_.waitForReadyRead(100);
        return QString::fromUtf8(process_.readAll());
    }

private:
    QProcess process_;
    bool ready_ = false;
};

class PortalSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "run on a private session bus (dbus-run-session)";
        ASSERT_TRUE(dir_.isValid());
        source_ = platform::PortalSource::create(kShortLimitMs);
        ASSERT_TRUE(source_);
    }

    // The screen's size in device pixels: what a portal's picture of it has.
    static QSize screenSize()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
    }

    // A picture file as a portal writes one, of the screen or of `size`.
    QString pictureFile(QImage *written, QSize size = screenSize())
    {
        QImage picture(size, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 4, y * 5, (x + y) & 255));
        const QString path = dir_.filePath(QStringLiteral("Screenshot.png"));
        EXPECT_TRUE(picture.save(path));
        *written = picture;
        return path;
    }

    QImage grab() { return source_->grab(QGuiApplication::primaryScreen()); }

    // A grab that gives no picture, and how long it took (ms).
    qint64 timedGrab()
    {
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(grab().isNull());
        return clock.elapsed();
    }

    QTemporaryDir dir_;
    std::unique_ptr<platform::PortalSource> source_;
};

TEST_F(PortalSourceTest, PictureIsTheFileAndTheFileIsRemoved)
{
    for (const char *mode : {"picture", "moved"}) {
        SCOPED_TRACE(mode);
        QImage written;
        const QString path = pictureFile(&written);
        FakePortal portal({QString::fromLatin1(mode), path});
        ASSERT_TRUE(portal.ready());
        const QImage got = grab();
        ASSERT_FALSE(got.isNull());
        EXPECT_EQ(got.convertToFormat(QImage::Format_RGB32), written);
        EXPECT_EQ(source_->lastOutcome(), Outcome::Pictured);
        EXPECT_FALSE(QFile::exists(path)) << "the portal's file is left behind";
        // Without the area picker, and with a token of its own.
        const QString requests = portal.requests();
        EXPECT_TRUE(requests.contains(QStringLiteral("interactive=False"))) << requests.toStdString();
        EXPECT_TRUE(requests.contains(QStringLiteral("token=torvelin"))) << requests.toStdString();
    }
}

TEST_F(PortalSourceTest, APictureNotOfTheScreenIsRefused)
{
    // One row short, of twice the scale, and of no layout the screen lies
    // in: none is taken for the screen, and the file goes all the same.
    const QSize screen = screenSize();
    for (const QSize size : {screen - QSize(0, 1), screen * 2, QSize(64, 48)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        QImage written;
        const QString path = pictureFile(&written, size);
        FakePortal portal({QStringLiteral("picture"), path});
        ASSERT_TRUE(portal.ready());
        EXPECT_TRUE(grab().isNull());
        EXPECT_NE(source_->lastOutcome(), Outcome::Pictured);
        EXPECT_FALSE(QFile::exists(path)) << "the portal's file is left behind";
    }
}

TEST_F(PortalSourceTest, EndsWithoutPictureAndSaysWhy)
{
    struct Case
    {
        QStringList args;
        Outcome outcome;
    };
    const Case cases[] = {
        {{QStringLiteral("refuse"), QStringLiteral("1")}, Outcome::Refused},
        {{QStringLiteral("refuse"), QStringLiteral("2")}, Outcome::Refused},
        {{QStringLiteral("error")}, Outcome::Unavailable},
        {{QStringLiteral("silent")}, Outcome::Unanswered},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        FakePortal portal(c.args);
        ASSERT_TRUE(portal.ready());
        // An answer came before the limit, or the outcome would be its
        // silence: only silence is timed.
        const qint64 waited = timedGrab();
        EXPECT_EQ(source_->lastOutcome(), c.outcome);
        if (c.outcome != Outcome::Unanswered)
            continue;
        // Silence waits as long as allowed, and only that: with a longer
        // limit it waits longer by the difference.
        EXPECT_GE(waited, kShortLimitMs);
        source_ = platform::PortalSource::create(kLongLimitMs);
        const qint64 longer = timedGrab();
        EXPECT_EQ(source_->lastOutcome(), Outcome::Unanswered);
        EXPECT_GE(longer, kLongLimitMs);
        const qint64 more = kLongLimitMs - kShortLimitMs;
        EXPECT_NEAR(double(longer - waited), double(more), more / 2.0)
            << "silence waited " << waited << " ms with a limit of " << kShortLimitMs
            << " ms, " << longer << " ms with " << kLongLimitMs;
    }
}

TEST_F(PortalSourceTest, NoPortalOnTheBus)
{
    // Without a portal the request fails at once: it ends well before one
    // to a portal that never answers, with the same limit.
    source_ = platform::PortalSource::create(kLongLimitMs);
    qint64 silence = 0;
    {
        FakePortal portal({QStringLiteral("silent")});
        ASSERT_TRUE(portal.ready());
        silence = timedGrab();
        ASSERT_EQ(source_->lastOutcome(), Outcome::Unanswered);
    }
    ASSERT_FALSE(portalOnBus());
    const qint64 none = timedGrab();
    EXPECT_EQ(source_->lastOutcome(), Outcome::Unavailable);
    EXPECT_LT(none, silence / 2) << "no portal: " << none << " ms, a silent one: " << silence << " ms";
}

TEST_F(PortalSourceTest, AfterAPictureARefusalIsNoPicture)
{
    QImage written;
    {
        FakePortal portal({QStringLiteral("picture"), pictureFile(&written)});
        ASSERT_TRUE(portal.ready());
        ASSERT_FALSE(grab().isNull());
    }
    FakePortal portal({QStringLiteral("refuse"), QStringLiteral("2")});
    ASSERT_TRUE(portal.ready());
    EXPECT_TRUE(grab().isNull());
    EXPECT_EQ(source_->lastOutcome(), Outcome::Refused);
}

} // namespace
