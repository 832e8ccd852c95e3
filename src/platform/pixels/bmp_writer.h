// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

namespace platform {

// Writes `image` as an uncompressed 24-bit BMP (bottom-up rows, no palette)
// to exactly `path`: no extension is added and a relative path is taken
// from the working folder. Runs on the calling thread, with its file access.
//
// The file is written next to the target, flushed to disk and only then
// renamed over the target, so a failed save leaves an existing file byte for
// byte as it was and leaves no partial file behind, and a crash or a kill
// at any moment leaves either the old file or the whole new one. The new
// file's name while it is written is short (or it has none), so a target
// whose name is as long as the system allows is replaced too. A replaced
// file keeps its permission bits (setuid, setgid and sticky included) and,
// where we may give it away (as root), its owner and group; other names
// for it (hard links) keep the old picture. A symbolic link is followed as
// the shell's ">" follows it: the file it names is replaced, or created
// when it does not exist yet. Nothing is ever written in place.
//
// Fails (and changes nothing) for a null image, an empty path, a folder that
// does not exist, a target that is a folder or not a plain file, a target
// that cannot be written, a folder that cannot be written (also when the
// target itself could be), a loop of links, and any error while writing (a
// full disk included).
bool writeBmp(const QImage &image, const QString &path);

// The BMP file's bytes, for the same image (tests and benchmarks).
QByteArray encodeBmp(const QImage &image);

} // namespace platform
