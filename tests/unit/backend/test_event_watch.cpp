// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backend/event_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using platform::onEvents;
using platform::watchEvents;

namespace {

// Sends a plain event of the given type and says whether the target saw it.
class Target : public QObject
{
public:
    // Counts just the two test types, so events Qt sends on its own, such as those for added
    // children, don't disturb the totals.
    int seen = 0;

protected:
    // Qt runs event filters before event(), so an event that a filter swallows is never counted
    // here.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User || e->type() == QEvent::Type(QEvent::User + 1))
            ++seen;
        return QObject::event(e);
    }
};

// sendEvent delivers before it returns, so the tests can check their counters at once without
// running an event loop.
void send(QObject *to, QEvent::Type type)
{
    QEvent e(type);
    QCoreApplication::sendEvent(to, &e);
}

const QEvent::Type kWatched = QEvent::User;
const QEvent::Type kOther = QEvent::Type(QEvent::User + 1);

} // namespace

TEST(EventWatch, CallsTheHandlerForTheChosenTypesOnly)
{
    Target target;
    QObject owner;
    int calls = 0;
    onEvents(&target, {kWatched}, &owner, [&](QEvent *) { ++calls; });
    send(&target, kWatched);
    send(&target, kOther);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(target.seen, 2); // the watch never swallows
}

TEST(EventWatch, AHandlerReturningTrueSwallowsTheEvent)
{
    Target target;
    QObject owner;
    watchEvents(&target, {kWatched}, &owner, [](QEvent *) { return true; });
    send(&target, kWatched);
    send(&target, kOther);
    // The handler stopped kWatched, but kOther is not in the watched list and still arrives, which
    // makes one.
    EXPECT_EQ(target.seen, 1);
}

TEST(EventWatch, TheSameKeyReplacesTheWatchAndNoKeyAddsOne)
{
    Target target;
    QObject owner;
    int first = 0, second = 0, unkeyed = 0;
    onEvents(&target, {kWatched}, &owner, [&](QEvent *) { ++first; }, "show");
    // Same target, owner and key as the line above, so this handler takes the place of the first;
    // the one after it has no key and is added beside it.
    onEvents(&target, {kWatched}, &owner, [&](QEvent *) { ++second; }, "show");
    onEvents(&target, {kWatched}, &owner, [&](QEvent *) { ++unkeyed; });
    send(&target, kWatched);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(unkeyed, 1);
}

TEST(EventWatch, EndsWithItsOwnerOrWithTheWatchedObject)
{
    Target target;
    int calls = 0;
    {
        QObject owner;
        onEvents(&target, {kWatched}, &owner, [&](QEvent *) { ++calls; });
    }
    // The owner died with the block above while the target lives on, so the handler, which the
    // owner's watch held, must not run.
    send(&target, kWatched);
    EXPECT_EQ(calls, 0);

    // An owner that outlives what it watches, rebuilt again and again (a
    // window watching each palette it builds), keeps no dead watches.
    QObject owner;
    for (int i = 0; i < 3; ++i) {
        auto watched = std::make_unique<Target>();
        onEvents(watched.get(), {kWatched}, &owner, [&](QEvent *) { ++calls; }, "rebuilt");
        onEvents(watched.get(), {kOther}, &owner, [&](QEvent *) { ++calls; });
        // Both watches are children of the owner, one keyed and one not. Leftovers from an earlier
        // round would raise the count above two.
        ASSERT_EQ(owner.children().size(), 2);
        send(watched.get(), kWatched);
        watched.reset();
        // Checked with no event loop in between, so the watches have to go during the target's
        // destruction, not in a later deletion.
        EXPECT_EQ(owner.children().size(), 0);
    }
    // Three rounds send one kWatched each; kOther is never sent, so its handler adds nothing.
    EXPECT_EQ(calls, 3);
    // The same rule for a QWidget, which is never shown here: destroying it must also clear its
    // watch from the owner.
    auto widget = std::make_unique<QWidget>();
    onEvents(widget.get(), {QEvent::Show}, &owner, [](QEvent *) {});
    widget.reset();
    EXPECT_EQ(owner.children().size(), 0);
}

TEST(EventWatch, AKeyedWatchOwnedByTheWatchedObjectLeavesItsOtherChildrenAlone)
{
    // A window that owns the watches on itself has children of its own too.
    Target target;
    // Stands in for a window's ordinary child, which replacing a keyed watch must not delete.
    auto *child = new QObject(&target);
    child->setObjectName(QStringLiteral("child"));
    int calls = 0;
    // Target and owner are the same object, so each new watch sits among the target's own
    // children; the shared key leaves just the last one.
    for (int i = 0; i < 3; ++i)
        onEvents(&target, {kWatched}, &target, [&](QEvent *) { ++calls; }, "show");
    send(&target, kWatched);
    EXPECT_EQ(calls, 1);
    // The named child plus the one remaining watch.
    ASSERT_EQ(target.children().size(), 2);
    EXPECT_EQ(target.findChild<QObject *>(QStringLiteral("child")), child);
}
