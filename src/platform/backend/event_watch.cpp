// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backend/event_watch.h"

#include <QPointer>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

class EventWatch : public QObject
{
public:
    EventWatch(QObject *watched, std::vector<QEvent::Type> types, QObject *owner,
               std::function<bool(QEvent *)> handler, const char *key)
        : QObject(owner)
        , watched_(watched)
        , types_(std::move(types))
        , handler_(std::move(handler))
        , key_(key)
    {
        watched->installEventFilter(this);
        // Dropped with the watched object: an owner that lives long (the
        // canvas, watching each palette it rebuilds) would otherwise keep
        // one dead watch for each.
        connect(watched, &QObject::destroyed, this, [this] { delete this; });
    }

    ~EventWatch() override
    {
        if (watched_)
            watched_->removeEventFilter(this);
    }

    bool sameWatch(const QObject *watched, const char *key) const
    {
        return key && key_ && watched_ == watched && std::strcmp(key, key_) == 0;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == watched_ && std::ranges::find(types_, event->type()) != types_.end()
            && handler_(event))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QObject> watched_;
    std::vector<QEvent::Type> types_;
    std::function<bool(QEvent *)> handler_;
    const char *key_;
};

} // namespace

void watchEvents(QObject *watched, std::initializer_list<QEvent::Type> types, QObject *owner,
                 std::function<bool(QEvent *)> handler, const char *key)
{
    if (!watched || !owner)
        return;
    if (key) {
        // Not findChildren<EventWatch *>: without a meta-object of its own,
        // EventWatch would match every child of the owner.
        const QObjectList children = owner->children();
        for (QObject *child : children)
            if (auto *w = dynamic_cast<EventWatch *>(child); w && w->sameWatch(watched, key))
                delete w;
    }
    new EventWatch(watched, types, owner, std::move(handler), key);
}

void onEvents(QObject *watched, std::initializer_list<QEvent::Type> types, QObject *owner,
              std::function<void(QEvent *)> handler, const char *key)
{
    watchEvents(
        watched, types, owner,
        [handler = std::move(handler)](QEvent *event) {
            handler(event);
            return false;
        },
        key);
}

} // namespace platform
