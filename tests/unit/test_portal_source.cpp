// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures through the desktop portal, against a fake portal on a private
// session bus: a picture, a refusal, no answer at all, an older portal's
// request path, a portal that refuses the call, and none on the bus. Each
// ends at once or within the limit set for the answer, and says how.

#include "platform/wayland/portal_source.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Outcome = platform::PortalSource::Outcome;

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
constexpr int kShortLimitMs = 400;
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

    // A picture file as a portal writes one.
    QString pictureFile(QImage *written)
    {
        QImage picture(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 4, y * 5, (x + y) & 255));
        const QString path = dir_.filePath(QStringLiteral("Screenshot.png"));
        EXPECT_TRUE(picture.save(path));
        *written = picture;
        return path;
    }

    QImage grab() { return source_->grab(QGuiApplication::primaryScreen()); }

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
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(grab().isNull());
        EXPECT_EQ(source_->lastOutcome(), c.outcome);
        // Only silence waits, and only as long as allowed.
        if (c.outcome == Outcome::Unanswered) {
            EXPECT_GE(clock.elapsed(), kShortLimitMs);
        }
        EXPECT_LT(clock.elapsed(), kShortLimitMs + 2000);
    }
}

TEST_F(PortalSourceTest, NoPortalOnTheBus)
{
    ASSERT_FALSE(portalOnBus());
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(grab().isNull());
    EXPECT_EQ(source_->lastOutcome(), Outcome::Unavailable);
    EXPECT_LT(clock.elapsed(), 2000);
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
