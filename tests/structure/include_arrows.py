#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when an #include under src/ points up the arrows between the rooms
(docs/architecture.md), across from one system's folder into another's, past
a system folder's session.h, or at a system library outside the rooms that
link it.

    include_arrows.py SRC_DIR

Prints one line per include that breaks a rule, and exits 1 if there is any.
"""

import pathlib
import re
import sys

# The rooms, lowest first. A room may include its own headers and those of
# any room with a lower rank; two rooms of one rank know nothing of each
# other. The windows are one room: they call each other by name.
ROOMS = [
    ("platform/pixels", 0),
    ("platform/backend", 1),
    ("platform/display/x11", 2),
    ("platform/display/wayland", 2),
    ("platform/display", 3),
    ("platform/surface", 4),
    ("platform/host", 5),
    ("platform/runtime", 6),
    ("app", 7),
    ("canvas", 7),
    ("palette", 7),
    ("selection", 7),
    ("save", 7),
    ("text", 7),
]
WINDOWS = {"app", "canvas", "palette", "selection", "save", "text"}

# The system folders: from outside, only their session.h; the windows not
# even that.
SYSTEMS = {"platform/display/x11", "platform/display/wayland"}
# The windows know nothing of X11, Wayland or the host that stands in for a
# window manager there.
HIDDEN_FROM_WINDOWS = SYSTEMS | {"platform/host"}

# System headers and the rooms that link their libraries (privately).
SYSTEM_HEADERS = [
    (re.compile(r"^(X11/|xcb/)"), {"platform/display/x11"}),
    (re.compile(r"^wayland-"), {"platform/display/wayland", "platform/host"}),
    (re.compile(r"^(QDBus|QtDBus/)"), {"platform/display/wayland"}),
    (re.compile(r"^(qpa/|QtGui/private/|QtWaylandClient/)"),
     {"platform/display/x11", "platform/host"}),
]
# Headers that wayland-scanner writes into the build tree.
GENERATED = re.compile(r"^[a-z0-9-]+-client-protocol\.h$")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def room_of(path):
    """The room a path below src/ belongs to (its longest matching folder)."""
    best = None
    for folder, rank in ROOMS:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best[0]):
                best = (folder, rank)
    return best


def problem(path, source_room, target, quoted):
    """Why including `target` from `path` in `source_room` breaks a rule, or
    None."""
    folder, rank = source_room
    if not quoted:
        for pattern, owners in SYSTEM_HEADERS:
            if pattern.match(target) and folder not in owners:
                return "system header of " + " and ".join(sorted(owners))
        return None
    if target == pathlib.PurePosixPath(path).stem + ".moc":
        return None  # the toolkit's code for this file's own classes
    if GENERATED.match(target):
        return None if folder in SYSTEMS else "generated protocol header outside its system"
    target_room = room_of(target)
    if target_room is None:
        return "not a header of a room below src/"
    target_folder, target_rank = target_room
    if target_folder == folder or {folder, target_folder} <= WINDOWS:
        return None
    if folder in WINDOWS and target_folder in HIDDEN_FROM_WINDOWS:
        return "the windows know nothing of " + target_folder
    if target_rank > rank:
        return "points up, from " + folder + " to " + target_folder
    if target_rank == rank:
        return "across, from " + folder + " to " + target_folder
    if target_folder in SYSTEMS and not target.endswith("/session.h"):
        return "past the session.h of " + target_folder
    return None


def check(src):
    problems = []
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp", ".c"):
            continue
        path = file.relative_to(src).as_posix()
        source_room = room_of(path)
        if source_room is None:
            problems.append(f"{path}: in no room")
            continue
        for number, line in enumerate(file.read_text().splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quoted, target = match.group(1) == '"', match.group(2)
            why = problem(path, source_room, target, quoted)
            if why:
                problems.append(f"{path}:{number}: {line.strip()}: {why}")
    return problems


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    problems = check(pathlib.Path(sys.argv[1]))
    for line in problems:
        print(line)
    if problems:
        sys.exit(1)
    print("every include points down the arrows")


if __name__ == "__main__":
    main()
