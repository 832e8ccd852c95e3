// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/x11/session.h"

#include <QGuiApplication>

#include <cstdio>
#include <iterator>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

// Xlib after Qt: its macros clash with Qt's names.
#include "platform/display/x11/connection.h"

namespace platform::x11 {

namespace {

// The visual classes by their protocol numbers, for the message.
constexpr const char *kVisualClasses[] = {"StaticGray", "GrayScale", "StaticColor",
                                          "PseudoColor", "TrueColor", "DirectColor"};
// The fewest bits per pixel of a screen the toolkit paints on.
constexpr int kFewestBits = 15;

// The toolkit paints its windows' pixels as colours themselves: on a
// screen whose pixels index a colormap (PseudoColor, DirectColor, the grey
// classes) it paints nothing, or black.
QByteArray colourProblem(Display *dpy)
{
    const Visual *visual = DefaultVisual(dpy, DefaultScreen(dpy));
    const int depth = DefaultDepth(dpy, DefaultScreen(dpy));
    if (visual->c_class == TrueColor && depth >= kFewestBits)
        return {};
    const int kind = visual->c_class;
    const QByteArray name = kind >= 0 && kind < int(std::size(kVisualClasses))
        ? QByteArray(kVisualClasses[kind])
        : QByteArray::number(kind);
    return "the X screen shows " + QByteArray::number(depth) + "-bit " + name
        + " colour; it needs a TrueColor screen of " + QByteArray::number(kFewestBits)
        + " bits or more";
}

// While it lives, what is written to the process's stderr goes to a file of
// its own: libxcb writes a server's reason for refusing a connection there
// itself, on lines of its own.
class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush(stderr);
        file_ = memfd_create("torvelin-stderr", MFD_CLOEXEC);
        saved_ = file_ < 0 ? -1 : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved_ >= 0)
            dup2(file_, STDERR_FILENO);
    }

    ~StderrCapture()
    {
        restore();
        if (file_ >= 0)
            close(file_);
    }

    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // What was written, on one line; stderr is the process's again.
    QByteArray text()
    {
        restore();
        QByteArray out;
        char chunk[512];
        ssize_t n;
        if (file_ >= 0 && lseek(file_, 0, SEEK_SET) == 0) {
            while ((n = read(file_, chunk, sizeof chunk)) > 0 && out.size() < kMostText)
                out.append(chunk, n);
        }
        out = out.simplified();
        if (out.endsWith('.'))
            out.chop(1);
        return out;
    }

private:
    static constexpr qsizetype kMostText = 4096;

    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }

    int file_ = -1;
    int saved_ = -1;
};

} // namespace

Display *x11Display()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

bool windowManagerRunning(Display *dpy)
{
    if (!dpy)
        return false;
    XWindowAttributes attr;
    if (!XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &attr))
        return false;
    return (attr.all_event_masks & SubstructureRedirectMask) != 0;
}

QByteArray displayProblem()
{
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return "no X display: DISPLAY is not set (run it in an X11 session)";
    StderrCapture libraries;
    Display *dpy = XOpenDisplay(name.constData());
    const QByteArray reason = libraries.text();
    if (!dpy) {
        return "cannot connect to the X display \"" + name + "\""
            + (reason.isEmpty() ? QByteArray() : " (" + reason + ")");
    }
    const QByteArray colours = colourProblem(dpy);
    XCloseDisplay(dpy);
    return colours;
}

} // namespace platform::x11
