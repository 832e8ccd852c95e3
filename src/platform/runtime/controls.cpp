// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/controls.h"

#include <QApplication>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>

namespace platform {

namespace {

// Yields one style declaration with its closing semicolon, so callers can put more after it:
// "color" with pure red gives "color: #ff0000;". QColor::name() writes only red, green and blue.
QString colourStyle(const char *property, Colour c)
{
    return QStringLiteral("%1: %2;").arg(QLatin1String(property), toQColor(c).name());
}

// A widget has one style sheet but two setters that add to it. Each part is kept in a dynamic
// property and the sheet is rebuilt from both, so setting the text colour leaves the back colour
// standing. A part not yet set reads as an empty string. A new key must also join the loop's list,
// or its part never reaches the sheet.
void applyStyle(QWidget *w, const char *key, const QString &css)
{
    w->setProperty(key, css);
    QString all;
    for (const char *k : {"_tv_bg", "_tv_fg"})
        all += w->property(k).toString();
    w->setStyleSheet(all);
}

} // namespace

OptionButton::OptionButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    setCheckable(true);
    // The group is cleared by hand in nextCheckState and setValue. Qt's auto-exclusive groups
    // refuse to uncheck their checked button, which would stop setValue(false) from leaving none
    // selected.
    setAutoExclusive(false);
    setFocusPolicy(Qt::StrongFocus);
    // A user click selects the button, then runs Click.
    connect(this, &QPushButton::clicked, this, [this] {
        // Qt calls nextCheckState before it emits clicked, so the group is already settled here.
        // Clicking an option that is already selected runs Click again.
        if (Click && isChecked())
            Click();
    });
}

void OptionButton::nextCheckState()
{
    // A click always selects; it never releases a selected option.
    if (!isChecked()) {
        // Only direct children of the same parent count, so options inside a nested container form
        // a group of their own. Releasing them with setChecked emits no clicked signal, so their
        // Click does not run.
        if (QWidget *p = parentWidget())
            for (auto *other : p->findChildren<OptionButton *>(Qt::FindDirectChildrenOnly))
                if (other != this)
                    other->setChecked(false);
        setChecked(true);
    }
}

// Selecting runs Click even if the option was selected before, as the former state is not
// compared. setChecked emits no clicked, hence the direct call, made last so that the handler
// finds the whole group up to date.
void OptionButton::setValue(bool on)
{
    if (!on) {
        setChecked(false);
        return;
    }
    if (QWidget *p = parentWidget())
        for (auto *other : p->findChildren<OptionButton *>(Qt::FindDirectChildrenOnly))
            if (other != this)
                other->setChecked(false);
    setChecked(true);
    if (Click)
        Click();
}

void OptionButton::setBackColor(Colour c)
{
    applyStyle(this, "_tv_bg",
               QStringLiteral("QPushButton { %1 border: 1px solid #808080; padding: 0px; }"
                              "QPushButton:checked { border: 2px inset #404040; }"
                              "QPushButton:disabled { color: #a0a0a0; }")
                   .arg(colourStyle("background-color", c)));
}

// The :disabled rule in the back colour's part is more specific than this one, so a disabled
// option with a back colour keeps its grey caption.
void OptionButton::setForeColor(Colour c)
{
    applyStyle(this, "_tv_fg", QStringLiteral("QPushButton { %1 }").arg(colourStyle("color", c)));
}

CommandButton::CommandButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    // Mouse, Space and the click() in keyPressEvent all arrive here. Click is looked up at each
    // press, so it may be assigned or replaced after construction.
    connect(this, &QPushButton::clicked, this, [this] {
        if (Click)
            Click();
    });
}

void CommandButton::setBackColor(Colour c)
{
    applyStyle(this, "_tv_bg",
               QStringLiteral("QPushButton { %1 border: 1px solid #808080; padding: 0px; }"
                              "QPushButton:pressed { border: 2px inset #404040; }")
                   .arg(colourStyle("background-color", c)));
}

void CommandButton::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Auto-repeats of a held Enter are not turned into clicks here; they go to Qt's own handling
    // like any other key.
    if (enter && !event->isAutoRepeat() && isEnabled()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

HScrollBar::HScrollBar(QWidget *parent)
    : QScrollBar(Qt::Horizontal, parent)
{
    setTracking(false);
    // Qt emits valueChanged only for a different value, so setting the present one again does not
    // run Change.
    connect(this, &QScrollBar::valueChanged, this, [this] {
        if (Change)
            Change();
    });
}

Label::Label(const QString &caption, QWidget *parent)
    : QLabel(caption, parent)
{
    // A caption shows exactly its text, never markup: typed "<b>" stays "<b>".
    setTextFormat(Qt::PlainText);
}

void Label::setCaption(const QString &caption)
{
    setText(caption);
    if (autoSize_)
        resize(sizeHint());
}

// Turning this off leaves the label at its present size.
void Label::setAutoSize(bool on)
{
    autoSize_ = on;
    if (on)
        resize(sizeHint());
}

void Label::setTransparent(bool on)
{
    setAutoFillBackground(!on);

}

void Label::setForeColor(Colour c)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, toQColor(c));
    setPalette(p);
}

void Label::changeEvent(QEvent *event)
{
    // The base class goes first so that sizeHint() below measures the text in the new font.
    QLabel::changeEvent(event);
    // A new font changes the size of the text.
    if (autoSize_ && event->type() == QEvent::FontChange)
        resize(sizeHint());
}

QPaintEngine *Label::paintEngine() const
{
    return paintedOnScreen(this) ? nullptr : QLabel::paintEngine();
}

// An accepted event stops at the label; one left to QLabel can go on to the parent. The other
// three mouse handlers follow the same rule.
void Label::mousePressEvent(QMouseEvent *event)
{
    if (swallowsMouse_)
        event->accept();
    else
        QLabel::mousePressEvent(event);
}

void Label::mouseReleaseEvent(QMouseEvent *event)
{
    if (swallowsMouse_)
        event->accept();
    else
        QLabel::mouseReleaseEvent(event);
}

void Label::mouseMoveEvent(QMouseEvent *event)
{
    if (swallowsMouse_)
        event->accept();
    else
        QLabel::mouseMoveEvent(event);
}

void Label::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (swallowsMouse_)
        event->accept();
    else
        QLabel::mouseDoubleClickEvent(event);
}

PictureBox::PictureBox(QWidget *parent, Unit unit)
    : Surface(unit, parent)
{
    setBackColor(0x00FFFFFFu);
}

// This and the three overrides below pass the surface's events on unchanged; an event whose
// callback is unset is dropped.
void PictureBox::MouseDown(int b, int s, float x, float y)
{
    if (onMouseDown)
        onMouseDown(b, s, x, y);
}

void PictureBox::MouseMove(int b, int s, float x, float y)
{
    if (onMouseMove)
        onMouseMove(b, s, x, y);
}

void PictureBox::MouseUp(int b, int s, float x, float y)
{
    if (onMouseUp)
        onMouseUp(b, s, x, y);
}

void PictureBox::DblClick()
{
    if (onDblClick)
        onDblClick();
}

TextBox::TextBox(const QString &text, bool multiLine, QWidget *parent)
    : QPlainTextEdit(text, parent)
    , multiLine_(multiLine)
{
    if (!multiLine) {
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // One line in a box barely taller than the text: no margin around it,
        // or the line is cut off at the bottom.
        document()->setDocumentMargin(0);
    }
    setTabChangesFocus(true);
    // Connected after the base constructor has taken the initial text, so Change does not run for
    // it. Later calls of setText do run it.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (Change)
            Change();
    });
}

std::optional<QString> TextBox::oneLine(const QString &text)
{
    // Any line break ends a line: LF, CR, and the paragraph and line
    // separators a rich-text source may bring. A line copied whole often
    // brings its end along.
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}]"));
    // Matches the whole run of breaks at the very end: "a.bmp\r\n" becomes "a.bmp", while "a\nb\n"
    // becomes "a\nb" and is then refused. A lone "\n" gives an empty line, which is accepted and
    // differs from nullopt.
    static const QRegularExpression lineEnd(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}]+\\z"));
    QString line = text;
    line.remove(lineEnd);
    if (line.contains(lineBreak))
        return std::nullopt;
    return line;
}

void TextBox::setText(const QString &text)
{
    if (multiLine_) {
        setPlainText(text);
        return;
    }
    if (const auto line = oneLine(text))
        setPlainText(*line);
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    if (!multiLine_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Ignored rather than swallowed, so the parent widget can still act on Enter.
        event->ignore();
        return;
    }
    // Tab with modifiers (Ctrl+Tab) would still type a tab.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // Tab moves forward; Backtab, or Tab with Shift, moves back.
        if (!event->modifiers().testFlag(Qt::ControlModifier))
            focusNextPrevChild(event->key() == Qt::Key_Tab
                               && !event->modifiers().testFlag(Qt::ShiftModifier));
        else
            event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextBox::insertFromMimeData(const QMimeData *source)
{
    if (multiLine_ || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const auto line = oneLine(source->text());
    if (!line) {
        QApplication::beep();
        return;
    }
    // Inserting through the cursor replaces the selected text, as a normal paste does.
    textCursor().insertText(*line);
    ensureCursorVisible();
}

void TextBox::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = event->commitString();
    const auto line = multiLine_ ? std::optional<QString>(commit) : oneLine(commit);
    // An empty optional equals no string, so a refused commit takes the path below, as does one
    // that lost its closing breaks. For several lines the two are the same and the event passes
    // untouched.
    if (line == commit) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The event is rebuilt, not dropped, so the text still being composed stays in step with the
    // input method. Only the commit changes: "abc\n" commits "abc", "a\nb" commits nothing.
    QInputMethodEvent cleaned(event->preeditString(), event->attributes());
    cleaned.setCommitString(line.value_or(QString()), event->replacementStart(),
                            event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cleaned);
}

void installFontSubstitutes()
{
    // The captions were designed in a Japanese proportional gothic face; the
    // Noto CJK faces carry the same characters with similar metrics.
    const QStringList substitutes = {QStringLiteral("Noto Sans CJK JP"),
                                     QStringLiteral("Noto Sans JP"),
                                     QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic"),
                                     QStringLiteral("Droid Sans Fallback")};
    // Qt tries the substitutes in list order. The family name must match the one in captionFont,
    // or they do not apply to it.
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), substitutes);
}

QFont captionFont(double pointSize)
{
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSizeF(pointSize);
    return f;
}

} // namespace platform
