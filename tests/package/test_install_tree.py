# SPDX-License-Identifier: GPL-3.0-or-later
"""`cmake --install` into a fresh prefix puts every file a desktop expects
where the desktop looks for it, and the desktop's own validators accept them.

Usage: test_install_tree.py BUILD_DIR PROJECT_VERSION
"""

import configparser
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

from PIL import Image

BUILD_DIR, VERSION = sys.argv[1], sys.argv[2]
PREFIX = None

DESKTOP = "share/applications/torvelin.desktop"
METAINFO = "share/metainfo/io.github.torvelin.Torvelin.metainfo.xml"
HICOLOR = "share/icons/hicolor"
MANPAGE = "share/man/man1/torvelin.1.gz"
COPYRIGHT = "share/doc/torvelin/copyright"
DEP5 = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"


def setUpModule():
    global PREFIX
    PREFIX = tempfile.mkdtemp(prefix="torvelin-install-")
    subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", PREFIX],
                   check=True, stdout=subprocess.DEVNULL)


def tearDownModule():
    shutil.rmtree(PREFIX, ignore_errors=True)


def installed(relative):
    return os.path.join(PREFIX, relative)


def tool(name):
    path = shutil.which(name)
    if path is None:
        raise AssertionError(f"{name} is not installed (scripts/setup.sh installs it)")
    return path


def desktop_entry():
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(installed(DESKTOP), encoding="utf-8")
    return parser["Desktop Entry"]


def copyright_fields(paragraph):
    """The fields of one paragraph of a machine-readable copyright file;
    continuation lines joined by newlines, a lone "." an empty line."""
    fields, name = {}, None
    for line in paragraph.splitlines():
        if line.startswith((" ", "\t")):
            text = line.strip()
            fields[name] += "\n" + ("" if text == "." else text)
        else:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields


class InstallTree(unittest.TestCase):
    def test_executable_is_in_bin(self):
        path = installed("bin/torvelin")
        self.assertTrue(os.path.isfile(path) and os.access(path, os.X_OK), path)
        with open(path, "rb") as f:
            self.assertEqual(f.read(4), b"\x7fELF")

    def test_desktop_entry_launches_the_installed_program(self):
        entry = desktop_entry()
        self.assertEqual(entry["Type"], "Application")
        self.assertEqual(entry["Name"], "Torvelin")
        self.assertTrue(entry["Comment"].isascii())
        self.assertFalse(entry["Comment[ja]"].isascii())  # written in Japanese
        self.assertEqual(entry["Terminal"], "false")
        self.assertEqual(entry["Icon"], "torvelin")
        self.assertEqual(set(entry["Categories"].strip(";").split(";")), {"Graphics", "Utility"})
        # The command names the installed program by its absolute path,
        # without arguments (it has none): KDE Plasma gives pictures of the
        # screen only to the executable an installed entry names.
        self.assertEqual(entry["Exec"], installed("bin/torvelin"))
        self.assertTrue(os.path.isabs(entry["Exec"]))
        self.assertEqual(entry["TryExec"], entry["Exec"])
        self.assertEqual(entry["X-KDE-DBUS-Restricted-Interfaces"], "org.kde.KWin.ScreenShot2")
        # Window lists match our windows to this entry by their class.
        self.assertEqual(entry["StartupWMClass"], "torvelin")

    def test_desktop_entry_passes_desktop_file_validate(self):
        result = subprocess.run([tool("desktop-file-validate"), installed(DESKTOP)],
                                capture_output=True, text=True)
        # Hints (such as naming two main categories, which is intended) are
        # advice; errors and warnings are failures.
        complaints = [line for line in result.stdout.splitlines()
                      if ": error:" in line or ": warning:" in line]
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(complaints, [])

    def test_theme_holds_the_window_icons_and_a_scalable_one(self):
        for name in ("torvelin", "torvelin-canvas"):
            with Image.open(installed(f"{HICOLOR}/32x32/apps/{name}.png")) as icon:
                self.assertEqual(icon.format, "PNG")
                self.assertEqual(icon.size, (32, 32))
                self.assertEqual(icon.mode, "RGBA")
                # Drawn, not blank: several colours and a see-through margin.
                self.assertGreater(len(icon.getcolors(32 * 32)), 8)
                self.assertEqual(icon.getpixel((0, 0))[3], 0)
        svg = ET.parse(installed(f"{HICOLOR}/scalable/apps/torvelin.svg")).getroot()
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual(svg.get("viewBox"), "0 0 32 32")

    def test_metainfo_passes_appstreamcli(self):
        appstreamcli = tool("appstreamcli")
        for command in (["validate", "--no-net", installed(METAINFO)],
                        # The tree check also follows the launchable to the desktop entry.
                        ["validate-tree", "--no-net", PREFIX]):
            result = subprocess.run([appstreamcli] + command, capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_metainfo_describes_this_release(self):
        component = ET.parse(installed(METAINFO)).getroot()
        self.assertEqual(component.findtext("launchable"), os.path.basename(DESKTOP))
        self.assertEqual(component.findtext("provides/binary"), "torvelin")
        newest = component.find("releases/release")
        self.assertEqual(newest.get("version"), VERSION)

    def test_metainfo_names_the_developer_and_homepage(self):
        component = ET.parse(installed(METAINFO)).getroot()
        self.assertEqual(component.findtext("developer/name"), "Torvelin developers")
        homepage = component.find("url[@type='homepage']")
        self.assertIsNotNone(homepage, "no homepage")
        self.assertRegex(homepage.text, r"^https://[a-z0-9.-]+\.[a-z]+/")

    def test_metainfo_names_the_licences(self):
        component = ET.parse(installed(METAINFO)).getroot()
        self.assertEqual(component.findtext("project_license"), "GPL-3.0-or-later")
        self.assertEqual(component.findtext("metadata_license"), "CC0-1.0")

    def test_copyright_is_machine_readable_and_gpl3_or_later(self):
        with open(installed(COPYRIGHT), encoding="utf-8") as f:
            paragraphs = [p for p in f.read().split("\n\n") if p.strip()]
        fields = [copyright_fields(p) for p in paragraphs]
        self.assertEqual(fields[0].get("Format"), DEP5)
        self.assertEqual(fields[0].get("Upstream-Name"), "torvelin")
        files = [p for p in fields if "Files" in p]
        self.assertEqual(files[0]["Files"], "*")
        for p in files:
            self.assertTrue(p.get("Copyright"), p)
        self.assertEqual(files[0]["License"], "GPL-3+")
        # Each licence that a Files paragraph names by its short name alone
        # has its text in a paragraph of its own.
        texts = {p["License"].split("\n")[0]: p["License"] for p in fields
                 if "License" in p and "Files" not in p}
        for p in files:
            self.assertIn(p["License"], texts)
        self.assertIn("either version 3 of the License, or\n(at your option) any later version",
                      texts["GPL-3+"])
        self.assertIn("/usr/share/common-licenses/GPL-3", texts["GPL-3+"])

    def test_man_page_says_what_it_does_and_how_to_quit(self):
        with gzip.open(installed(MANPAGE), "rb") as f:
            source = f.read()
        result = subprocess.run([tool("groff"), "-man", "-ww", "-K", "utf8", "-Tutf8", "-P", "-cbou"],
                                input=source, capture_output=True)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr.decode(), "")  # no roff warnings
        text = " ".join(result.stdout.decode("utf-8").split())
        self.assertIn("torvelin - freeze the screen and draw over it", text)
        self.assertIn("has no options", text)
        self.assertIn("Click “終了” (quit) on the palette", text)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
