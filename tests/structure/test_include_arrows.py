# SPDX-License-Identifier: GPL-3.0-or-later
"""The include check passes on the tree and fails on each kind of include
that breaks the arrows, planted in a copy of the tree."""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
CHECK = HERE / "include_arrows.py"
SRC = pathlib.Path(os.environ.get("TORVELIN_SOURCE_DIR", HERE.parent.parent)) / "src"

# (file that gets the include, the include, what the check must say)
PLANTED = [
    ("platform/pixels/raster.cpp", '"platform/surface/surface.h"', "points up"),
    ("platform/display/x11/connection.cpp", '"platform/display/screen_capture.h"',
     "points up"),
    ("platform/display/wayland/session.cpp", '"platform/display/x11/session.h"', "across"),
    ("platform/display/screen_capture.cpp", '"platform/display/x11/connection.h"',
     "past the session.h"),
    ("platform/surface/surface.cpp", '"platform/host/screen_host.h"', "points up"),
    ("canvas/form1.cpp", '"platform/display/wayland/session.h"', "know nothing"),
    ("canvas/form1.cpp", '"platform/host/host_stacking.h"', "know nothing"),
    ("platform/runtime/controls.cpp", "<X11/Xlib.h>", "system header"),
    ("platform/surface/surface.cpp", "<qpa/qplatformnativeinterface.h>", "system header"),
    ("palette/form2.cpp", "<QDBusConnection>", "system header"),
]


def run(src):
    return subprocess.run([sys.executable, str(CHECK), str(src)], capture_output=True,
                          text=True, check=False)


class IncludeArrows(unittest.TestCase):
    def test_the_tree_keeps_the_arrows(self):
        result = run(SRC)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_each_planted_include_is_caught(self):
        with tempfile.TemporaryDirectory() as scratch:
            copy = pathlib.Path(scratch) / "src"
            shutil.copytree(SRC, copy)
            for file, include, why in PLANTED:
                with self.subTest(file=file, include=include):
                    target = copy / file
                    original = target.read_text()
                    target.write_text(f"#include {include}\n" + original)
                    try:
                        result = run(copy)
                    finally:
                        target.write_text(original)
                    self.assertEqual(result.returncode, 1, result.stdout)
                    self.assertIn(f"{file}:1: #include {include}: ", result.stdout)
                    self.assertIn(why, result.stdout)

    def test_a_source_outside_every_room_is_caught(self):
        with tempfile.TemporaryDirectory() as scratch:
            copy = pathlib.Path(scratch) / "src"
            shutil.copytree(SRC, copy)
            (copy / "platform" / "loose.cpp").write_text("int loose;\n")
            result = run(copy)
            self.assertEqual(result.returncode, 1)
            self.assertIn("platform/loose.cpp: in no room", result.stdout)


if __name__ == "__main__":
    unittest.main()
