// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <vector>

namespace platform::raster {

// Pixel rules of the drawing surface. Pixel (i, j) covers [i, i+1) x [j, j+1);
// a shape covers a pixel when the pixel's centre lies inside it. Every shape
// is clipped to the image before any pixel is touched, so coordinates far
// outside (or at the far end of the integer range) cost nothing and never
// overflow.

// A line style for one-pixel lines: which positions along the line are drawn.
class Dash
{
public:
    static Dash forStyle(int drawStyle); // 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
    static Dash solid() { return Dash(); }
    // The same pattern with every run `factor` times as long: a pattern in
    // logical pixels walked in device pixels.
    Dash stretched(double factor) const;
    bool isSolid() const { return period_ == 0; }
    bool on(std::int64_t position) const;

private:
    friend class DashWalk;
    std::uint32_t mask_ = 0;
    int period_ = 0;
    double stretch_ = 1;
};

// Positions of a dash walked one after the other, from `position` on:
// on() answers as Dash::on does for the position reached, and next() goes
// one further. An unstretched pattern is walked without a division per
// position (a frame's outline at 4K has thousands of them).
class DashWalk
{
public:
    DashWalk(const Dash &dash, std::int64_t position);
    bool on() const { return step_ < 0 ? dash_.on(position_) : (dash_.mask_ >> step_) & 1u; }
    void next()
    {
        if (step_ < 0) {
            ++position_;
        } else if (++step_ == dash_.period_) {
            step_ = 0;
        }
    }

private:
    const Dash &dash_;
    std::int64_t position_; // walked through Dash::on when stretched
    int step_ = -1;         // else the place within the period
};

// Every damage rectangle of a long shape covers at most this many steps
// (rows, or steps along a line): the target is cut after each such run.
constexpr int kChunk = 64;

// How many rows ahead of the one drawn a shape asks for its pixels
// (Target::prefetch): enough fetches in flight to hide a miss's latency,
// few enough for the processor to keep track of them.
constexpr int kRowsAhead = 8;

// An RGB32 image being drawn on. Its pixels are fetched (and a shared image
// detached) only when a pixel is actually written, so a shape that falls
// wholly outside leaves the picture and its version untouched. Remembers
// where it wrote, as a few rectangles.
class Target
{
public:
    // With skipUnchanged, pixels that already have their colour are neither
    // written nor counted as damage: a dot on its own colour changes nothing.
    Target(QImage &image, bool skipUnchanged);

    int width() const { return w_; }
    int height() const { return h_; }
    // Pixels x1..x2 (inclusive) of row y; anything outside is skipped.
    void span(std::int64_t y, std::int64_t x1, std::int64_t x2, QRgb colour);
    void pixel(std::int64_t x, std::int64_t y, QRgb colour) { span(y, x, x, colour); }
    // Row y's pixels x1..x2 (inside the image) from `source`.
    void copyRow(int y, int x1, int x2, const QRgb *source);
    void fill(const QRect &rect, QRgb colour);
    // Pixel (x, y), inside the image; false when it already had the colour.
    // The caller records the damage.
    bool set(int x, int y, QRgb colour)
    {
        if (skipUnchanged_ && readRow(y)[x] == colour)
            return false;
        row(y)[x] = colour;
        return true;
    }
    // Asks for pixel (x, y) to be fetched ahead of the run that reads and
    // writes it; nothing outside the image. A row of a screen-wide picture
    // is a page of its own, so the first pixel a run reads on a row misses
    // every cache; asked a few rows ahead, those fetches overlap instead of
    // following one another.
    void prefetch(std::int64_t y, std::int64_t x) const
    {
        if (y >= 0 && y < h_ && x >= 0 && x < w_ && (bits_ || read_))
            fetchAhead(readRow(int(y)) + x);
    }
    // Row y of the image for writing, or nullptr outside.
    QRgb *row(int y);
    void touch(const QRect &rect);
    // Starts a new damage rectangle; long shapes call it now and then so the
    // damage follows them instead of growing into one large box.
    void cut();
    bool touched() const { return !done_.empty() || !chunk_.isNull(); }
    QRegion damage() const;
    bool skipsUnchanged() const { return skipUnchanged_; }
    // The image's version (QImage::cacheKey) now: every write through the
    // image, this target's first one included, gives it a new one.
    qint64 version() const { return image_.cacheKey(); }

private:
    static void fetchAhead(const QRgb *p)
    {
#if defined(__x86_64__) || defined(__i386__)
        // GCC 12 drops __builtin_prefetch of an address loaded from memory.
        asm volatile("prefetcht0 %0" : : "m"(*p));
#else
        __builtin_prefetch(p);
#endif
    }
    // Row y (inside the image) for reading: the pixels written so far, without
    // a detach. A thin circle reads and writes thousands of short runs per
    // shape, so neither goes through the image's out-of-line accessors.
    const QRgb *readRow(int y) const
    {
        return reinterpret_cast<const QRgb *>((bits_ ? bits_ : read_) + y * readBpl_);
    }
    // Grows the current damage rectangle by pixels x1..x2 of row y.
    void touchRow(int y, int x1, int x2);

    QImage &image_;
    bool skipUnchanged_;
    const uchar *read_ = nullptr;
    qsizetype readBpl_ = 0;
    uchar *bits_ = nullptr;
    qsizetype bpl_ = 0;
    int w_ = 0;
    int h_ = 0;
    QRect chunk_;
    std::vector<QRect> done_;
};

// Lines one pixel wide between pixels a and b, both ends included (the
// pixels of the classic midpoint walk). `phase` is the dash position of a;
// the return value is the position of b, so a following segment that starts
// at b continues the pattern.
std::int64_t thinLine(Target &t, std::int64_t ax, std::int64_t ay, std::int64_t bx,
                      std::int64_t by, QRgb colour, const Dash &dash, std::int64_t phase);

// The line of thinLine, dashed along the walk, `width` pixels thick across
// its major direction (centred as a wide line's pen): a one-pixel line of a
// scaled screen.
void dashedLine(Target &t, std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by,
                int width, QRgb colour, const Dash &dash, std::int64_t phase);

// The round end of a wide line as drawn: on rows firstRow..lastRow, every
// pixel of the end's own disc (the centre (x, y), radius width / 2, measured
// as wideLine measures its ends) has `colour` once the line is drawn.
struct WideEnd
{
    double x = 0, y = 0, width = 0;
    QRgb colour = 0;
    std::int64_t firstRow = 0, lastRow = -1;
};

// A line `width` pixels wide with round ends: every pixel whose centre lies
// within width / 2 of the segment between the points a and b (in pixel
// space, not pixel indices). `drawn`, when given, is the end of a line drawn
// on the same pixels just before, nothing else written since: where this
// line starts there with the same width and colour, the pixels of that end
// are known to have the colour already and are not read again (a freehand
// stroke of a wide pen draws most of every segment over the one before).
// Pixels and damage are those of the line drawn without it. Returns the
// line's end at b.
WideEnd wideLine(Target &t, double ax, double ay, double bx, double by, double width, QRgb colour,
                 const WideEnd *drawn = nullptr);

// The outline of the box with corner pixels (x1, y1) and (x2, y2), x1 <= x2,
// y1 <= y2, one pixel wide, the dash running clockwise from the top-left;
// with a `depth`, as many pixels deep into the box (a one-pixel outline on a
// scaled screen).
void thinFrame(Target &t, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
               QRgb colour, const Dash &dash, int depth = 1);
// The band between outer and inner (inclusive pixel boxes; inner may be empty).
void band(Target &t, std::int64_t ox1, std::int64_t oy1, std::int64_t ox2, std::int64_t oy2,
          std::int64_t ix1, std::int64_t iy1, std::int64_t ix2, std::int64_t iy2, QRgb colour);
void box(Target &t, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
         QRgb colour);

// Circles centred on pixel (cx, cy); distances are measured between pixel
// centres. disc: every pixel within radius. ring: pixels whose distance d
// has inner <= d < outer, so a ring of width w is w pixels thick; dashed
// along the circle of `radius` (a one-pixel circle of a scaled screen).
// thinCircle: the one-pixel circle of the midpoint walk, the dash running
// along the circumference.
void disc(Target &t, std::int64_t cx, std::int64_t cy, double radius, QRgb colour);
void ring(Target &t, std::int64_t cx, std::int64_t cy, double inner, double outer, QRgb colour,
          const Dash &dash = Dash::solid(), double radius = 0);
void thinCircle(Target &t, std::int64_t cx, std::int64_t cy, double radius, QRgb colour,
                const Dash &dash);

// Copies src (a rectangle of `picture`, may reach outside it) onto dst,
// nearest pixel when the sizes differ. Pixels whose source falls outside the
// picture are left as they are.
void copyScaled(Target &t, const QImage &picture, const QRect &src, std::int64_t dx,
                std::int64_t dy, std::int64_t dw, std::int64_t dh);

// Copies the pixels of `region` from src to dst (same format, clipped to both).
void copyRegion(QImage &dst, const QImage &src, const QRegion &region);

} // namespace platform::raster
