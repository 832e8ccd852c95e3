// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/wayland/kwin_source.h"

#include "platform/display/wayland/output_picture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QScreen>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.kde.KWin");
const QString kPath = QStringLiteral("/org/kde/KWin/ScreenShot2");
const QString kInterface = QStringLiteral("org.kde.KWin.ScreenShot2");
const QString kNotAuthorised = QStringLiteral("org.kde.KWin.ScreenShot2.Error.NoAuthorized");

// KWin renders the picture within a frame or two.
constexpr int kAnswerLimitMs = 3000;

// What KWin writes into the pipe: `expected` bytes, or everything until it
// closes the pipe when the size is not known (0); nothing when it takes too
// long. (The call's own copy of the write end can outlive the call, so the
// end of the pipe is not waited for once the picture is complete.)
QByteArray readPicture(int fd, qsizetype expected)
{
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    char chunk[1 << 16];
    while (true) {
        const int left = kAnswerLimitMs - int(clock.elapsed());
        if (left <= 0)
            return {};
        pollfd p = {fd, POLLIN, 0};
        const int ready = poll(&p, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            return data;
        data.append(chunk, n);
        if (expected > 0 && data.size() >= expected)
            return data;
    }
}

void freeBytes(void *bytes)
{
    delete static_cast<QByteArray *>(bytes);
}

// The raw pixels KWin described in `results`.
QImage rawPicture(const QByteArray &data, const QVariantMap &results)
{
    const int width = int(results.value(QStringLiteral("width")).toUInt());
    const int height = int(results.value(QStringLiteral("height")).toUInt());
    const qsizetype stride = results.value(QStringLiteral("stride")).toUInt();
    const auto format = QImage::Format(results.value(QStringLiteral("format")).toUInt());
    if (width <= 0 || height <= 0 || format <= QImage::Format_Invalid
        || format >= QImage::NImageFormats || stride * height > data.size())
        return {};
    auto *bytes = new QByteArray(data);
    return QImage(reinterpret_cast<const uchar *>(bytes->constData()), width, height, stride,
                  format, freeBytes, bytes);
}

} // namespace

std::unique_ptr<KWinSource> KWinSource::create()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()
        || !bus.interface()->isServiceRegistered(kService).value())
        return nullptr;
    return std::unique_ptr<KWinSource>(new KWinSource);
}

QString KWinSource::name() const
{
    return QStringLiteral("kwin-screenshot2");
}

QImage KWinSource::grab(QScreen *screen)
{
    if (!screen)
        return {};
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    QDBusPendingCall pending = [&] {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                           QStringLiteral("CaptureScreen"));
        call << screen->name()
             << QVariantMap{{QStringLiteral("include-cursor"), false},
                            {QStringLiteral("native-resolution"), true}}
             << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
        return QDBusConnection::sessionBus().asyncCall(call, kAnswerLimitMs);
    }();
    // The message held a copy of the write end; ours goes too, so that the
    // pipe ends when KWin has written (or refused).
    close(fds[1]);
    // KWin answers first, describing the picture, and then writes it.
    pending.waitForFinished();
    const QDBusPendingReply<QVariantMap> reply(pending);
    refused_ = reply.isError() && reply.error().name() == kNotAuthorised;
    if (reply.isError()) {
        close(fds[0]);
        return {};
    }
    const QVariantMap results = reply.value();
    const bool raw = results.value(QStringLiteral("type")).toString() == QLatin1String("raw");
    const qsizetype expected = raw ? qsizetype(results.value(QStringLiteral("stride")).toUInt())
                                         * results.value(QStringLiteral("height")).toUInt()
                                   : 0;
    const QByteArray data = readPicture(fds[0], expected);
    close(fds[0]);
    if (data.isEmpty())
        return {};
    // KWin renders the screen upright, in its device pixels; a picture of
    // any other size is not of the screen we asked for.
    return matchedPicture(raw ? rawPicture(data, results) : QImage::fromData(data),
                          ScreenShape::of(screen));
}

} // namespace platform
