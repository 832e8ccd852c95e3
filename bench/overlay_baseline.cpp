// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of bench/startup.py: the least a full-screen overlay does to
// come up. A Qt Widgets application with one frameless window over the whole
// screen, painted with a plain translucent fill, as an overlay that draws
// over the live desktop would be; nothing is captured, no control is built,
// no font is loaded. Whatever our program takes beyond this is the cost of
// freezing the screen and of the palette.

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

class Overlay : public QWidget
{
public:
    Overlay()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setWindowTitle(QStringLiteral("overlay baseline"));
        // A live overlay lets the desktop show through where nothing is
        // drawn: a window with an alpha channel.
        setAttribute(Qt::WA_TranslucentBackground);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(event->rect(), QColor(32, 32, 32, 64));
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Overlay overlay;
    overlay.show();
    return QApplication::exec();
}
