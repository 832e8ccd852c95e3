// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>

namespace platform {

// What a window on the screen already shows of a picture: the areas put
// there from it since it last changed, less what the display server has
// reported lost since. Asked to show the same pixels again, the window needs
// only what it lacks: a window the toolkit maps is reported exposed twice,
// once for the map and once for the server's own exposure, and a screen-wide
// picture put twice costs the server a whole screen of pixels twice.
//
// A picture's pixels are known unchanged while its cache key is: every write
// to an image detaches it first, and that gives it a new key.
class ShownPixels
{
public:
    // The part of `area` that does not yet show `picture` placed at `origin`
    // in the window; from now on all of `area` counts as showing it.
    QRegion take(const QImage &picture, QPoint origin, const QRegion &area);
    // The server exposed `area` (its pixels are undefined now), or something
    // else was drawn there.
    void lose(const QRegion &area);
    // The window was mapped, resized or moved into another one.
    void loseAll();

private:
    qint64 key_ = 0;
    QPoint origin_;
    QRegion shown_;
};

} // namespace platform
