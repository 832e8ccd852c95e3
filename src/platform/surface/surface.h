// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pixels/colour.h"
#include "platform/pixels/raster.h"
#include "platform/surface/surface_buffers.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

class WindowPresenter;

// A picture handed between surfaces. QImage shares its pixels until one side
// writes, so assigning a picture never copies a whole screen by itself.
using Picture = QImage;

// A window or picture box the program draws on.
//
// It holds a persistent image and shows what is "on screen". With AutoRedraw
// on, drawing goes into the persistent image (and shows at once); with it off,
// drawing goes to the screen only. Whenever an area is repainted because of
// Refresh, a child control moving away, or Cls with AutoRedraw off, that area
// shows the persistent image again and screen-only drawing there is gone.
//
// Coordinates are in the surface's unit: twips (1440 per logical inch) or
// pixels. The pixels themselves live in SurfaceBuffers; this class turns the
// drawing calls, the window's events and its painting into work on them.
// Only the damaged area is ever copied or repainted.
//
// The pixels are the surface's device pixels, so that on a scaled screen it
// shows pixel for pixel: twips map to device pixels by the logical inch, a
// pixel surface's pixels are device pixels, pens are their width in logical
// pixels wide. Regions the toolkit hands over (repaints, exposures, children
// moving) are in logical pixels and are widened to the device pixels they
// touch.
class Surface : public QWidget
{
    Q_OBJECT

public:
    enum class Unit { Twips, Pixels };
    enum class LineMode { Plain, Box, FilledBox };
    // DrawStyle values: how lines and outlines are drawn. The dashed and
    // dotted styles show only at DrawWidth 1; wider lines are solid.
    enum DrawStyleValue : int {
        DrawSolid = 0,
        DrawDash = 1,
        DrawDot = 2,
        DrawDashDot = 3,
        DrawDashDotDot = 4,
        DrawTransparent = 5, // lines and outlines draw nothing
        DrawInsideSolid = 6, // a wide outline stays inside its shape
    };
    // FillStyle values: whether boxes and circles are filled with FillColor.
    enum FillStyleValue : int { FillSolid = 0, FillTransparent = 1 };

    explicit Surface(Unit unit, QWidget *parent = nullptr);
    ~Surface() override;

    Unit unit() const { return unit_; }
    // Twips per logical pixel for this display (15 at 96 dpi).
    static double twipsPerPixel();
    // Device pixels per logical pixel where the surface is shown (2 at 200 %).
    double scale() const;
    double pixelsFrom(double v) const; // this surface's unit -> device pixels
    double unitsFrom(double logical) const; // a logical position -> this surface's unit
    // The size of the surface's pictures. It follows the widget's size,
    // except where something gave it exactly (a picture of AutoSize, Move on
    // a pixel surface, a screen to cover): a whole number of logical pixels
    // is seldom a whole number of device pixels at a fractional scale.
    QSize deviceSize() const;
    void setDeviceSize(const QSize &size);

    // Pen and fill state.
    Colour ForeColor() const { return foreColor_; }
    void setForeColor(Colour c);
    Colour BackColor() const { return backColor_; }
    void setBackColor(Colour c);
    Colour FillColor() const { return fillColor_; }
    void setFillColor(Colour c) { fillColor_ = c; }
    int DrawWidth() const { return drawWidth_; }
    void setDrawWidth(int w) { drawWidth_ = w < 1 ? 1 : w; }
    int DrawStyle() const { return drawStyle_; }
    void setDrawStyle(int s) { drawStyle_ = s; }
    int FillStyle() const { return fillStyle_; }
    void setFillStyle(int s) { fillStyle_ = s; }
    float CurrentX() const { return currentX_; }
    float CurrentY() const { return currentY_; }
    void setCurrentX(float x) { currentX_ = x; }
    void setCurrentY(float y) { currentY_ = y; }
    bool AutoRedraw() const { return autoRedraw_; }
    void setAutoRedraw(bool on) { autoRedraw_ = on; }
    // A picture box with AutoSize takes the size of an assigned picture.
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool on) { autoSize_ = on; }

    // Drawing. Every operation uses DrawWidth, DrawStyle and FillStyle and
    // leaves the current point where it says.
    void Line(float x1, float y1, float x2, float y2, std::optional<Colour> colour = {},
              LineMode mode = LineMode::Plain);
    void LineTo(float x2, float y2, std::optional<Colour> colour = {},
                LineMode mode = LineMode::Plain);
    void Circle(float x, float y, float radius, std::optional<Colour> colour = {});
    void PSet(float x, float y, std::optional<Colour> colour = {});
    // The colour shown at (x, y), or -1 outside the surface.
    std::int64_t Point(float x, float y) const;
    void Cls();
    // Copies (and stretches) the source rectangle of a picture. Omitted sizes
    // default to the source's size; an omitted source is the whole picture.
    void PaintPicture(const Picture &picture, float x1, float y1,
                      std::optional<float> w1 = {}, std::optional<float> h1 = {},
                      std::optional<float> x2 = {}, std::optional<float> y2 = {},
                      std::optional<float> w2 = {}, std::optional<float> h2 = {});
    // The device-context copy: pixels of `source` from (sx, sy) onwards land at
    // the surface's origin, clipped to the surface, in the persistent image
    // while AutoRedraw is on and on the screen otherwise.
    void BitBlt(const QImage &source, int sx, int sy);
    // Repaints everything that was drawn on the screen only.
    void Refresh();

    // Picture: replaces the persistent image. Image: the persistent image now.
    Picture picture() const { return Image(); }
    void setPicture(const Picture &picture);
    // setPicture for a caller that paints an opaque picture over the
    // rectangle (x, y, w, h), in this surface's unit, right after: there
    // the pixels are not copied first, only to be painted over.
    void setPictureBeneath(const Picture &picture, float x, float y, float w, float h);
    Picture Image() const;
    // For a surface nobody sees until it is given a picture again: its
    // pictures (a whole screen of memory each for one that covers it) are
    // given back now. Until then it holds its background, made when next
    // needed.
    void releasePictures();
    // What the surface shows right now (persistent image plus screen drawing).
    QImage screenImage() const;

    // For a window covering the screen: from now on its pixels go to the
    // screen straight from the surface's pictures where the platform can
    // do that (WindowPresenter), and the toolkit keeps no buffer of the
    // window's. Its child controls are drawn over the picture as it goes out.
    // Elsewhere, and for a child surface, it changes nothing.
    void presentDirectly();
    bool presentsDirectly() const { return windowPresenter_ != nullptr; }

    // For a surface whose move handler leaves what the last move alone
    // decides (it redraws from scratch wherever the pointer is now): while
    // the window holds back a frame, moves are handed on as one, the
    // latest, at that frame's end, just before it goes out; otherwise the
    // latest of the moves that come together (in one burst of events) goes
    // on as soon as they are all in, before the window shows anything. Every
    // press, release and double click first hands on the move before it, so
    // the handlers see the moves in order. Off by default: a freehand line
    // needs every point.
    void setCoalescesMoves(bool on);

    // Geometry in the container's unit (twips on a twips surface and on the
    // screen, pixels on a pixel surface).
    void Move(float left, float top, std::optional<float> width = {},
              std::optional<float> height = {});

Q_SIGNALS:
    void foreColorChanged(platform::Colour colour);

protected:
    // Mouse handlers in this surface's unit. Buttons: 1 left, 2 right,
    // 4 middle; for moves, the sum of the buttons held. Shift: 1 shift,
    // 2 control, 4 alt.
    virtual void MouseDown(int button, int shift, float x, float y);
    virtual void MouseMove(int button, int shift, float x, float y);
    virtual void MouseUp(int button, int shift, float x, float y);
    virtual void DblClick();
    // The surface took a new size by itself (a picture of AutoSize, Move).
    // A hidden widget hears of its resize only when shown, so what follows
    // the size is told here at once.
    virtual void sizeSet() {}

    void paintEvent(QPaintEvent *event) override;
    // Presented directly, the window has no paint engine: nothing paints
    // it but the presenter.
    QPaintEngine *paintEngine() const override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // A top-level surface also hears when the window system repaints part
    // of it (another window moved off it): that part shows the persistent
    // image again.
    bool event(QEvent *event) override;
    // A child control that moves, shrinks or hides uncovers surface area,
    // which then shows the persistent image again.
    void childEvent(QChildEvent *event) override;

public:
    // Test and benchmark access to the area last scheduled for repaint.
    QRegion pendingRepaint() const { return pendingRepaint_; }
    // Where the surface's pixels are shown when something else than its
    // window's buffer shows them (a layer of the compositor's under the
    // window): told every changed region, in device pixels, instead of the
    // window repainting; the window then leaves the surface's area
    // unpainted. An empty one: the window shows them again.
    void setPresenter(std::function<void(const QRegion &)> presenter);
    void clearPendingRepaint() { pendingRepaint_ = QRegion(); }
    // What the window system repainted, in logical pixels: shows the
    // persistent image.
    void windowExposed(const QRegion &region) { restore(toDevice(region)); }
    // Test access: whether the surface holds a persistent image now.
    bool holdsPicture() const { return buffers_.hasImage(); }
    // Test access: whether the persistent and screen images agree as they
    // must (SurfaceBuffers::consistent).
    bool buffersConsistent() const { return buffers_.consistent(); }

private:
    // Painting without the toolkit's buffer: the device pixels of `logical`
    // go to the screen, children drawn over them.
    void presentRegion(const QRegion &logical);
    void presentChild(QWidget *child, const QImage &shown, const QRegion &visible,
                      QWidget *target, QPoint origin);
    void watchChildPainting(QWidget *child);
    // setPicture, leaving `overwritten` (device pixels) to the caller.
    void assignPicture(const Picture &picture, const QRegion &overwritten);
    // Whether `child` is a surface shown at its place in this window's
    // pixels, repainted with the window alone.
    bool paintsInWindow(const QWidget *child) const;
    // The child's place repainted with the window's next frame.
    void repaintInWindow(QWidget *child);

    // The buffer this window paints into, when it holds the window's pixels
    // one for one at their own place; null otherwise.
    QImage *windowBuffer();

    // A pixel index from a coordinate in this surface's unit; false for NaN.
    bool pixelOf(double v, std::int64_t &out) const;
    // Where the pointer is, in logical pixels of this widget, exactly.
    QPointF pointerPosition(const QMouseEvent *event) const;
    // The move held back while coalescing, handed on now (if any).
    void deliverPendingMove();
    // The pen's width in device pixels.
    int penWidth() const;
    // A one-pixel line style, its pattern in logical pixels.
    raster::Dash dashOf(int drawStyle) const;
    // Logical regions (the toolkit's) to the device pixels they touch, and
    // device regions back to the logical pixels that show them.
    QRegion toDevice(const QRegion &logical) const;
    QRegion toLogical(const QRegion &device) const;
    QRect deviceRect() const { return QRect(QPoint(0, 0), deviceSize()); }
    // The size the buffers are to have now (they learn the pixel ratio).
    QSize bufferSize();
    SurfaceBuffers::Layer drawingLayer() const;
    // Every drawing call draws through here: `draw` gets a raster::Target on
    // the layer AutoRedraw picks, and what it changes is repainted.
    template <typename Draw>
    void draw(Draw &&draw);
    void fitBuffers();
    void restore(const QRegion &region);
    void restoreAll();
    void watchChild(QWidget *child);
    void scheduleRepaint(const QRegion &region);
    void drawBox(raster::Target &t, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                 std::int64_t y2, QRgb colour);

    Unit unit_;
    Colour foreColor_ = 0x00000000u;
    Colour backColor_ = kSystemWindowBackground;
    Colour fillColor_ = 0x00000000u;
    int drawWidth_ = 1;
    int drawStyle_ = DrawSolid;
    int fillStyle_ = FillTransparent;
    float currentX_ = 0;
    float currentY_ = 0;
    bool autoRedraw_ = false;
    bool autoSize_ = false;
    // Given exactly, while the widget keeps the logical size it rounds to.
    QSize deviceSize_;

    // Coalesced moves: the one held back, and whether the frame's end will
    // hand it on.
    struct PointerMove
    {
        int button, shift;
        float x, y;
    };
    bool coalescesMoves_ = false;
    std::optional<PointerMove> pendingMove_;
    bool moveDeferred_ = false;

    SurfaceBuffers buffers_;
    QRegion pendingRepaint_;
    std::function<void(const QRegion &)> presenter_;
    WindowPresenter *windowPresenter_ = nullptr;
    QWidget *renderingChild_ = nullptr; // a child being drawn over the picture
    // Dashed one-pixel lines continue their pattern across segments that
    // follow on from each other, as a freehand stroke does.
    std::int64_t dashEndX_ = 0, dashEndY_ = 0, dashPhase_ = 0;
    int dashStyle_ = -1;
    // The end of the last wide line, and the layer and its version right
    // after it: the next segment of a wide stroke starts on pixels already
    // drawn, unless anything has written to the layer since.
    std::optional<raster::WideEnd> wideEnd_;
    SurfaceBuffers::Layer wideEndLayer_ = SurfaceBuffers::Layer::Screen;
    qint64 wideEndVersion_ = 0;
};

// Twips per pixel of the screen, used for top-level windows and controls on
// twips containers.
double screenTwipsPerPixel();

// Whether `widget` is painted on the screen by others (it, or its window, is
// marked paint-on-screen: a presenter draws it over its window's picture).
// Such a widget has no paint engine of its own.
bool paintedOnScreen(const QWidget *widget);

} // namespace platform
