// SPDX-License-Identifier: GPL-3.0-or-later
#include "selection/capture_screen.h"

#include "platform/display/screen_capture.h"
#include "platform/runtime/clipboard.h"

#include <QCoreApplication>

bool CaptureScreen(std::initializer_list<platform::Surface *> targets)
{
    // The print-screen key: the system puts a picture of the screen on the
    // clipboard.
    const QImage screen = platform::grabScreen();
    if (screen.isNull())
        return false;
    platform::putClipboardImage(screen);
    QCoreApplication::processEvents();
    for (platform::Surface *target : targets) {
        QImage picture = platform::readClipboardImage();
        if (picture.isNull())
            return false; // the clipboard lost the picture: leave the rest as they are
        // The clipboard need not keep how many device pixels the picture
        // has to a logical one; it is the screen's.
        if (picture.size() == screen.size())
            picture.setDevicePixelRatio(screen.devicePixelRatio());
        target->setPicture(picture);
    }
    return true;
}
