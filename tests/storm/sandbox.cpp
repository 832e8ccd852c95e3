// SPDX-License-Identifier: GPL-3.0-or-later
#include "storm/storm.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace storm {

namespace {

QString makeRoot()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/torvelin-storm-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "storm: cannot make a temporary directory\n");
        std::exit(2);
    }
    // The directory has to outlive this local object. Removing it falls to the Sandbox destructor.
    dir.setAutoRemove(false);
    return dir.path();
}

} // namespace

Sandbox::Sandbox()
    : root_(makeRoot())
{
    QDir root(root_);
    // out/existing-dir is there so that savePath can offer a folder where a file is expected.
    for (const char *sub : {"home", "tmp", "run", "cwd", "out", "out/existing-dir"})
        root.mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(root_ + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

Sandbox::~Sandbox()
{
    QDir(root_).removeRecursively();
}

QString Sandbox::savePath(Dice &dice) const
{
    const QString out = outDir();
    // The dice give 0 to 11, so each odd case comes up once in twelve and the plain names four
    // times. With only picture-0 to picture-3 to choose from, later saves often hit a file that
    // already exists.
    switch (dice.below(12)) {
    case 0: return QString();                                            // empty
    case 1: return out + QStringLiteral("/no-such-dir/picture.bmp");     // missing folder
    case 2: return out + QStringLiteral("/existing-dir");                // a folder
    case 3: return out + QStringLiteral("/existing-dir/");
    case 4: return out + QStringLiteral("/保存 %1.bmp").arg(dice.below(3));
    case 5: return out + QStringLiteral("/no extension");
    // A lone low surrogate has no valid UTF-8 form, so the name on disk differs from the string
    // asked for.
    case 6: return out + QStringLiteral("/") + QString(QChar(0xDC80)) + QStringLiteral(".bmp");
    case 7: return QStringLiteral("relative-") + QString::number(dice.below(2)) + QStringLiteral(".bmp");
    default: return out + QStringLiteral("/picture-%1.bmp").arg(dice.below(4));
    }
}

void Sandbox::noteAsked(const QString &path)
{
    if (path.isEmpty())
        return;
    // Relative paths resolve against cwd, the run's working directory: "relative-1.bmp" is noted
    // as root_/cwd/relative-1.bmp.
    const QFileInfo info(QDir(root_ + QStringLiteral("/cwd")), path);
    asked_ << QFileInfo(info.absoluteFilePath()).absoluteFilePath();
    // A path the file system cannot spell exactly lands under its encoded name.
    asked_ << QFile::decodeName(QFile::encodeName(info.absoluteFilePath()));
}

QStringList Sandbox::strayFiles() const
{
    QStringList stray;
    QDirIterator it(root_, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Names are compared as exact strings, which is why noteAsked stores absolute paths.
        if (!asked_.contains(file))
            stray << file;
    }
    return stray;
}

} // namespace storm
