// SPDX-License-Identifier: GPL-3.0-or-later
// Shows a picture full-screen, pixel for pixel, for the end-to-end tests on
// a Wayland compositor: what is on the screen before the program starts.
//
//   show_picture PICTURE
//
// The picture is as large as the output in device pixels; on a scaled
// output it is drawn at the output's device pixel ratio, so that each of its
// pixels is one pixel of the output. Prints "shown" after the first paint.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdio>

namespace {

class Picture : public QWidget
{
public:
    explicit Picture(const QImage &image)
        : image_(image)
    {
        setWindowTitle(QStringLiteral("torvelin-test-picture"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QImage shown = image_;
        shown.setDevicePixelRatio(devicePixelRatioF());
        QPainter p(this);
        p.drawImage(QPoint(0, 0), shown);
        if (!told_) {
            told_ = true;
            std::printf("shown\n");
            std::fflush(stdout);
        }
    }

private:
    QImage image_;
    bool told_ = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: show_picture PICTURE\n");
        return 2;
    }
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        std::fprintf(stderr, "show_picture: cannot read %s\n", argv[1]);
        return 1;
    }
    Picture window(image.convertToFormat(QImage::Format_RGB32));
    window.showFullScreen();
    return QApplication::exec();
}
