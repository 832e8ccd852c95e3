// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/wayland/portal_source.h"

#include "platform/display/wayland/output_picture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QEventLoop>
#include <QFile>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshot = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

// Where the portal announces the answer to a request made with `token`.
QString requestPath(const QDBusConnection &bus, const QString &token)
{
    QString sender = bus.baseService().mid(1); // ":1.42" -> "1_42"
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

} // namespace

void PortalRequest::Response(uint r, const QVariantMap &res)
{
    answered = true;
    response = r;
    results = res;
    Q_EMIT done();
}

std::unique_ptr<PortalSource> PortalSource::create(int answerLimitMs)
{
    if (!QDBusConnection::sessionBus().isConnected())
        return nullptr;
    return std::unique_ptr<PortalSource>(new PortalSource(answerLimitMs));
}

QString PortalSource::name() const
{
    return QStringLiteral("portal");
}

QImage PortalSource::grab(QScreen *screen)
{
    if (!screen)
        return {};
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString token = QStringLiteral("torvelin%1").arg(++requests_);
    const QString path = requestPath(bus, token);
    PortalRequest request;
    QString listening = path;
    auto listen = [&](bool on) {
        const QString signal = QStringLiteral("Response");
        if (on)
            bus.connect(kService, listening, kRequest, signal, &request,
                        SLOT(Response(uint, QVariantMap)));
        else
            bus.disconnect(kService, listening, kRequest, signal, &request,
                           SLOT(Response(uint, QVariantMap)));
    };
    // Listening before asking: the answer can come before the call returns.
    listen(true);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenshot,
                                                       QStringLiteral("Screenshot"));
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token},
                                     {QStringLiteral("interactive"), false},
                                     {QStringLiteral("modal"), false}};
    outcome_ = Outcome::Unavailable;
    const QDBusMessage reply = bus.call(call, QDBus::Block, answerLimitMs_);
    if (reply.type() == QDBusMessage::ReplyMessage && !request.answered) {
        // The handle may name another path (older portals ignore the token).
        const QString handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
        if (!handle.isEmpty() && handle != listening) {
            listen(false);
            listening = handle;
            listen(true);
        }
        QEventLoop loop;
        QObject::connect(&request, &PortalRequest::done, &loop, &QEventLoop::quit);
        QTimer::singleShot(answerLimitMs_, &loop, &QEventLoop::quit);
        // Only the answer is waited for: what the user does meanwhile waits.
        if (!request.answered)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    listen(false);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // No portal, or none that takes screenshots; or one that hangs.
        if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply"))
            outcome_ = Outcome::Unanswered;
        return {};
    }
    if (!request.answered) {
        outcome_ = Outcome::Unanswered;
        return {};
    }
    // 1: the user said no; 2: refused otherwise (a stored "no" answer).
    if (request.response != 0) {
        outcome_ = Outcome::Refused;
        return {};
    }
    return pictureOf(request.results, screen);
}

QImage PortalSource::pictureOf(const QVariantMap &results, const QScreen *screen)
{
    const QString file = QUrl(results.value(QStringLiteral("uri")).toString()).toLocalFile();
    // Read at once: some back-ends write every picture to the same file.
    QImage desktop(file);
    // The file is ours alone: GNOME's back-end makes a new one in the
    // user's Pictures folder for every request, and a capture at each
    // start and each save must not pile up there.
    if (!file.isEmpty())
        QFile::remove(file);
    if (desktop.isNull())
        return {};
    // The portal pictures every monitor at once, upright, in device pixels.
    // A picture in which this screen cannot be found is no picture of it.
    // (Its outcome stays Unavailable: the portal gave nothing we can use.)
    QImage picture = screenOfDesktop(std::move(desktop), ScreenShape::of(screen));
    if (!picture.isNull())
        outcome_ = Outcome::Pictured;
    return picture;
}

} // namespace platform
