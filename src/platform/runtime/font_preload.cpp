// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/font_preload.h"

#include "platform/runtime/controls.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QThread>

#include <utility>

namespace platform {

namespace {

// Latin letters and digits, and each of the scripts that Japanese captions
// mix (kanji, hiragana, katakana): the toolkit picks substitutes for each
// script of a family separately.
const char kSample[] = "Aa1 漢字 ひらがな カタカナ";

// Never destroyed on its own: a program that ends without returning from
// its event loop must not destroy a thread that may still run.
QThread *preloadThread = nullptr;

void lookUpFonts()
{
    // The font database is shared by all threads and guards itself; the
    // font engines made here are this thread's own and go with it.
    QFontDatabase::families();
    const QString sample = QString::fromUtf8(kSample);
    for (const QFont &font : {QFont(), captionFont()})
        QFontMetrics(font).horizontalAdvance(sample);
}

} // namespace

void startFontPreload()
{
    if (preloadThread)
        return;
    preloadThread = QThread::create(lookUpFonts);
    preloadThread->start();
}

void finishFontPreload()
{
    if (!preloadThread)
        return;
    preloadThread->wait();
    delete std::exchange(preloadThread, nullptr);
}

} // namespace platform
