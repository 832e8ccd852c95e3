// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pixels/colour.h"
#include "platform/surface/surface.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <functional>
#include <optional>

namespace platform {

// The window controls the program uses, with their handlers as plain
// callbacks so each window wires its own "Control_Event" methods.

// A graphical-style option button: a push button that stays pressed while
// selected. All option buttons with the same parent form one group, of which
// at most one is selected; none may be.
class OptionButton : public QPushButton
{
    Q_OBJECT

public:
    OptionButton(const QString &caption, QWidget *parent);

    bool Value() const { return isChecked(); }
    // Setting true clears the others of the group and runs Click, exactly as
    // a user click does. Setting false only releases the button.
    void setValue(bool on);
    void setBackColor(Colour c);
    void setForeColor(Colour c);

    std::function<void()> Click;

protected:
    void nextCheckState() override;
};

// A command button; graphical style shows its back colour.
class CommandButton : public QPushButton
{
    Q_OBJECT

public:
    CommandButton(const QString &caption, QWidget *parent);
    void setBackColor(Colour c);
    std::function<void()> Click;

protected:
    // Enter presses a focused button as Space does.
    void keyPressEvent(QKeyEvent *event) override;
};

// A horizontal scroll bar with Min, Max, LargeChange and a Change handler.
// Change runs when the value is set (a click, a key, the end of a drag),
// not for every value the thumb passes while it is dragged.
class HScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit HScrollBar(QWidget *parent);
    int Value() const { return value(); }
    void setValue(int v) { QScrollBar::setValue(v); }
    std::function<void()> Change;
};

// A caption; AutoSize labels take the size of their text.
class Label : public QLabel
{
    Q_OBJECT

public:
    Label(const QString &caption, QWidget *parent);
    QString Caption() const { return text(); }
    void setCaption(const QString &caption);
    void setAutoSize(bool on);
    void setTransparent(bool on);
    void setForeColor(Colour c);
    // Presses on a label belong to it; it has no handlers, so they do nothing.
    void setSwallowsMouse(bool on) { swallowsMouse_ = on; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    // On a window presented directly the label has no engine of its own;
    // the window draws it (Surface::presentDirectly).
    QPaintEngine *paintEngine() const override;

private:
    bool autoSize_ = false;
    bool swallowsMouse_ = true;
};

// A picture box: a pixel surface with its handlers as callbacks.
//
// With a border (the toolkit's fixed single, sunken 3-D border, 2 pixels
// wide at 96 dpi, as many logical pixels wide as that on a scaled screen),
// the box's outer place and size include the border and the surface is its
// client area inside it: drawing, Point and the mouse start at the client's
// origin, and a box sized to its picture grows by the border on each side.
// The border is a frame widget around the surface; the geometry functions
// (platform::place, left, width, ...) take the frame for the box.
class PictureBox : public Surface
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent, Unit unit = Unit::Pixels);
    // Set once, in the window's design, before the box is placed.
    void setBorder(bool on);
    bool border() const { return frame_ != nullptr; }
    // The border's width in logical pixels (0 without one).
    int borderWidth() const;
    // What the box's container places and sizes: the frame with a border,
    // the surface itself without.
    QWidget *outer() { return frame_ ? frame_ : this; }
    const QWidget *outer() const { return frame_ ? frame_ : this; }
    // Places the box so that its client origin lies at `logical`, a point
    // of the container in logical pixels.
    void placeClientAt(const QPoint &logical);

    std::function<void(int button, int shift, float x, float y)> onMouseDown;
    std::function<void(int button, int shift, float x, float y)> onMouseMove;
    std::function<void(int button, int shift, float x, float y)> onMouseUp;
    std::function<void()> onDblClick;

protected:
    void MouseDown(int button, int shift, float x, float y) override;
    void MouseMove(int button, int shift, float x, float y) override;
    void MouseUp(int button, int shift, float x, float y) override;
    void DblClick() override;
    void sizeSet() override;

public:
    // After the outer frame was sized: the client area takes what the frame
    // leaves inside its border.
    void fitToFrame();

private:
    QWidget *frame_ = nullptr;
};

// The outer widget of a control: a bordered picture box's frame, else the
// control itself.
QWidget *outerOf(QWidget *control);
const QWidget *outerOf(const QWidget *control);

// A text box: one line or several. Change runs on every edit. Tab and
// Shift+Tab move the focus in both kinds. A one-line box never holds a line
// break, and it never takes text other than what it was given: a paste, a
// drop or a text set from code comes in as it is, tabs included, less the
// line breaks that end it; one with a line break inside is refused (the
// box stays as it was, and a paste or drop rings the bell), since its first
// line alone would name another file.
class TextBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    TextBox(const QString &text, bool multiLine, QWidget *parent);
    QString Text() const { return toPlainText(); }
    void setText(const QString &text);
    void setLocked(bool on) { setReadOnly(on); }
    std::function<void()> Change;

    // What a one-line box takes of `text`; nothing for a text it refuses.
    static std::optional<QString> oneLine(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    bool multiLine_;
};

// The design font of the Japanese captions, with a substitute where the
// system lacks it.
QFont captionFont(double pointSize = 8.25);
void installFontSubstitutes();

} // namespace platform
