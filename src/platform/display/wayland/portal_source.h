// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/backend/screen_source.h"

#include <QObject>
#include <QVariantMap>

namespace platform {

// Pictures through the desktop portal's Screenshot interface (GNOME, and
// any desktop with a portal back-end), without asking the user to pick an
// area. The portal writes the picture to a file and answers with its
// address; a desktop may first ask the user whether Torvelin may take
// screenshots at all, so an answer can take as long as the user does.
class PortalSource : public ScreenSource
{
public:
    // How the last request ended.
    enum class Outcome { Pictured, Refused, Unanswered, Unavailable };

    // A user who is asked gets this long to answer.
    static constexpr int kAnswerLimitMs = 120000;

    // A source when a session bus is there to ask; null otherwise.
    static std::unique_ptr<PortalSource> create(int answerLimitMs = kAnswerLimitMs);

    QString name() const override;
    QImage grab(QScreen *screen) override;
    Outcome lastOutcome() const { return outcome_; }

private:
    explicit PortalSource(int answerLimitMs)
        : answerLimitMs_(answerLimitMs)
    {
    }
    QImage pictureOf(const QVariantMap &results, const QScreen *screen);

    int answerLimitMs_;
    int requests_ = 0;
    Outcome outcome_ = Outcome::Unavailable;
};

// One portal request: hears its Response signal.
class PortalRequest : public QObject
{
    Q_OBJECT

public:
    bool answered = false;
    uint response = 2; // "ended some other way" until it answers
    QVariantMap results;

Q_SIGNALS:
    void done();

public Q_SLOTS:
    void Response(uint response, const QVariantMap &results);
};

} // namespace platform
