// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

namespace platform {

// Writes `image` as an uncompressed 24-bit BMP (bottom-up rows, no palette)
// to exactly `path`: no extension is added and a relative path is taken
// from the working folder. Runs on the calling thread, with its file access.
//
// The file is written next to the target under a temporary name, flushed to
// disk and only then renamed over the target, so a failed save leaves an
// existing file byte for byte as it was and leaves no partial file behind.
// A replaced file keeps its permissions. A symbolic link is followed as the
// shell's ">" follows it: the file it names is replaced, or created when it
// does not exist yet. In a folder that cannot be written, a file that can
// be written is written in place.
//
// Fails (and changes nothing) for a null image, an empty path, a folder that
// does not exist, a target that is a folder or not a plain file, a target
// that cannot be written, a new file in a folder that cannot be written, a
// loop of links, and any error while writing (a full disk included).
bool writeBmp(const QImage &image, const QString &path);

// The BMP file's bytes, for the same image (tests and benchmarks).
QByteArray encodeBmp(const QImage &image);

} // namespace platform
