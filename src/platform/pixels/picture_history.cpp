// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pixels/picture_history.h"

#include <array>

namespace platform::PictureHistory {

namespace {

struct Revision
{
    qint64 from = 0;
    qint64 to = 0;
    QRegion changed;
};

constexpr int kDepth = 256;
// Many tiny rectangles make region arithmetic slow; past this, a bounding
// box is the honest, cheap answer.
constexpr int kMaxRects = 32;

std::array<Revision, kDepth> &ring()
{
    static std::array<Revision, kDepth> r;
    return r;
}
// The slot the next record fills; once the ring is full, that is the oldest revision.
int head = 0;

QRegion simplified(const QRegion &r)
{
    return r.rectCount() > kMaxRects ? QRegion(r.boundingRect()) : r;
}

const Revision *find(qint64 to)
{
    auto &r = ring();
    // Newest first, so the latest record of a version wins. Adding kDepth keeps the index from
    // going negative: head 0 starts at slot 255.
    for (int i = 0; i < kDepth; ++i) {
        const Revision &rev = r[std::size_t((head - 1 - i + kDepth) % kDepth)];
        if (rev.to == to && rev.to != 0)
            return &rev;
    }
    return nullptr;
}

} // namespace

void record(qint64 from, qint64 to, const QRegion &changed)
{
    if (from == to || to == 0)
        return;
    ring()[std::size_t(head)] = Revision{from, to, simplified(changed)};
    head = (head + 1) % kDepth;
}

// Walks back from `to`, parent by parent, uniting the regions: with 5 to 7 and 7 to 9 recorded,
// changes(5, 9) gives both areas. Equal versions give an empty region; on false `out` is
// untouched.
bool changes(qint64 from, qint64 to, QRegion *out)
{
    QRegion acc;
    qint64 key = to;
    // The limit ends the walk even if versions link in a circle.
    for (int steps = 0; steps < kDepth; ++steps) {
        if (key == from) {
            *out = acc;
            return true;
        }
        const Revision *rev = find(key);
        if (!rev)
            return false;
        acc = simplified(acc.united(rev->changed));
        key = rev->from;
    }
    return false;
}

void clear()
{
    for (auto &rev : ring())
        rev = Revision{};
    head = 0;
}

} // namespace platform::PictureHistory
