# SPDX-License-Identifier: GPL-3.0-or-later
"""The Debian package: cpack builds it with the right dependencies, apt-get
installs it, the installed program starts on a fresh X server and quits
from its palette, and apt-get removes it again.

Usage: test_deb.py BUILD_DIR PROJECT_VERSION

Installing needs root (CI runs as root); otherwise the test stops after
checking the package and CTest reports it skipped. It holds a lock while the
package is installed, so parallel runs on one machine take turns, and it
removes exactly what its installation added.
"""

import fcntl
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from harness import Failure, Session, settled_window

BUILD_DIR, VERSION = os.path.abspath(sys.argv[1]), sys.argv[2]
SKIPPED = 77
LOCK = "/run/lock/torvelin-package-test.lock"
APT_ENV = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
APT_LOCK_WAIT = ["-o", "DPkg::Lock::Timeout=300"]

# The libraries of the program's that its package must depend on, Qt 6
# and Xlib among them, by the names the program asks the loader for.
LINKED = ("libQt6Core.so.6", "libQt6Gui.so.6", "libQt6Widgets.so.6", "libX11.so.6",
          "libXext.so.6", "libc.so.6")

# Where the palette's client area lies without a window manager, and the
# centre of its "終了" button in it (twips / 15 at 96 dpi).
PALETTE_ORIGIN = (5340 // 15, 330 // 15)
QUIT_BUTTON = ((195 + 600 // 2) // 15, (300 + 240 // 2) // 15)


def run(cmd, **kw):
    r = subprocess.run(cmd, capture_output=True, text=True, **kw)
    if r.returncode != 0:
        raise Failure("%s failed (%d):\n%s%s" % (" ".join(cmd), r.returncode, r.stdout, r.stderr))
    return r.stdout


def check(condition, message):
    if not condition:
        raise Failure(message)


def build_package(out_dir):
    cpack = shutil.which("cpack")
    check(cpack, "cpack is not installed")
    for tool in ("dpkg-deb", "dpkg-shlibdeps", "file"):
        check(shutil.which(tool), tool + " is not installed (scripts/setup.sh installs it)")
    run([cpack, "-G", "DEB", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"),
         "-B", out_dir], cwd=BUILD_DIR)
    debs = glob.glob(os.path.join(out_dir, "torvelin_*.deb"))
    check(len(debs) == 1, "cpack made %r" % debs)
    return debs[0]


def control_fields(deb):
    fields, name = {}, None
    for line in run(["dpkg-deb", "--field", deb]).splitlines():
        if line.startswith(" ") and name:
            fields[name] += "\n" + line
        else:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields


def check_package(deb):
    fields = control_fields(deb)
    print("Depends:", fields.get("Depends"))
    check(fields["Package"] == "torvelin", fields)
    check(fields["Version"] == VERSION + "-1", fields)
    check(fields["Section"] == "graphics", fields)
    check(os.path.basename(deb) == "torvelin_%s-1_%s.deb" % (VERSION, fields["Architecture"]), deb)
    depends = [alternatives.strip() for alternatives in fields["Depends"].split(",")]
    names = {re.match(r"[a-z0-9.+-]+", d).group(0) for d in depends}
    check("fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic" in depends,
          "no dependency on a CJK font in %r" % depends)

    contents = run(["dpkg-deb", "--contents", deb])
    for path in ("./usr/bin/torvelin", "./usr/share/applications/torvelin.desktop",
                 "./usr/share/icons/hicolor/32x32/apps/torvelin.png",
                 "./usr/share/icons/hicolor/32x32/apps/torvelin-canvas.png",
                 "./usr/share/icons/hicolor/scalable/apps/torvelin.svg",
                 "./usr/share/metainfo/io.github.torvelin.Torvelin.metainfo.xml",
                 "./usr/share/man/man1/torvelin.1.gz",
                 "./usr/share/doc/torvelin/copyright"):
        check(re.search(r" %s$" % re.escape(path), contents, re.M), "%s is not in the package" % path)
    # Shipped stripped: the debugging information stays in the build tree.
    unpacked = tempfile.mkdtemp(prefix="torvelin-deb-")
    try:
        run(["dpkg-deb", "--extract", deb, unpacked])
        # The menu entry starts the packaged program by its path.
        with open(os.path.join(unpacked, "usr/share/applications/torvelin.desktop"),
                  encoding="utf-8") as f:
            commands = re.findall(r"^(Exec|TryExec)=(.*)$", f.read(), re.M)
        check(commands == [("Exec", "/usr/bin/torvelin"), ("TryExec", "/usr/bin/torvelin")],
              "the desktop entry's commands: %r" % commands)
        program = os.path.join(unpacked, "usr/bin/torvelin")
        kind = run(["file", "-b", program])
        check("ELF" in kind and ", stripped" in kind, kind)
        # dpkg-shlibdeps names the packages of this system that ship the
        # libraries (their names change between releases: libqt6core6,
        # libqt6core6t64): the package depends on each one the loader finds.
        loaded = loaded_libraries(program)
        for soname in LINKED:
            check(soname in loaded, "the program does not load %s: %r" % (soname, loaded))
            package = owning_package(loaded[soname])
            check(package in names, "no dependency on %s (which ships %s) in %r"
                  % (package, soname, depends))
    finally:
        shutil.rmtree(unpacked)


def loaded_libraries(program):
    """What the dynamic loader resolves for `program`: soname -> path."""
    out = run(["ldd", program])
    return {m.group(1): m.group(2) for m in re.finditer(r"^\s*(\S+) => (/\S+)", out, re.M)}


def owning_package(path):
    """The installed package that ships the file at `path`. With /usr merged,
    the loader's path and the package's may differ by the /usr prefix."""
    names = {path, os.path.realpath(path)}
    names |= {n[len("/usr"):] if n.startswith("/usr/") else "/usr" + n for n in set(names)}
    for name in sorted(names):
        r = subprocess.run(["dpkg-query", "--search", name], capture_output=True, text=True)
        if r.returncode != 0:
            continue
        owners = [line.split(":")[0] for line in r.stdout.splitlines()
                  if not line.startswith("diversion ")]
        if owners:
            return owners[0]
    raise Failure("no installed package ships %s" % path)


def installed_packages():
    out = run(["dpkg-query", "--show", "--showformat", "${Package}:${Architecture} ${db:Status-Abbrev}\n"])
    return {line.split()[0] for line in out.splitlines() if line.split()[1:2] == ["ii"]}


def is_installed(name):
    return any(p.split(":")[0] == name for p in installed_packages())


def start_and_quit_installed_program():
    with Session(1280, 1024, wm=False) as s:
        program = s.start(program="/usr/bin/torvelin")
        palette, where = settled_window(s, "^TORVELIN$")
        canvas, _ = settled_window(s, "^Form1$")
        # Task bars and window lists find the desktop entry and the icons.
        for window in (palette, canvas):
            props = s.run(["xprop", "-id", str(window), "WM_CLASS", "_NET_WM_ICON"])
            check('WM_CLASS(STRING) = "torvelin", "torvelin"' in props, props)
            check("Icon (32 x 32)" in props, "window %d carries no 32 x 32 icon" % window)
        check((where.x, where.y) == PALETTE_ORIGIN, "palette client area at %r" % where)
        s.click(where.x + QUIT_BUTTON[0], where.y + QUIT_BUTTON[1])
        code = program.wait(10)
        check(code == 0, "the installed program ended with %d: %s" % (code, program.stderr()))
        print("installed program started and quit from its palette with exit code 0")


def install_run_remove(deb):
    check(not is_installed("torvelin"),
          "torvelin is already installed here; remove it (apt-get remove torvelin) first")
    os.chmod(os.path.dirname(deb), 0o755)  # apt reads local files as its own user
    install = ["apt-get", "install", "-y", *APT_LOCK_WAIT, "./" + os.path.basename(deb)]
    # What the installation adds: the package and the dependencies it pulls in.
    plan = run(install[:2] + ["--simulate"] + install[2:], cwd=os.path.dirname(deb), env=APT_ENV)
    added = re.findall(r"^Inst (\S+)", plan, re.M)
    check("torvelin" in added, plan)
    try:
        run(install, cwd=os.path.dirname(deb), env=APT_ENV)
        check(run(["dpkg-query", "--search", "/usr/bin/torvelin"]).startswith("torvelin:"),
              "/usr/bin/torvelin does not come from the package")
        start_and_quit_installed_program()
    finally:
        # Leave the machine as it was.
        present = [name for name in added if is_installed(name)]
        if present:
            run(["apt-get", "remove", "-y", *APT_LOCK_WAIT, *present], env=APT_ENV)
    check(not is_installed("torvelin"), "torvelin is still installed")
    check(not os.path.exists("/usr/bin/torvelin"), "/usr/bin/torvelin is still there")
    print("removed again:", " ".join(added))


def main():
    # CTest ends an overdue test with SIGTERM: unwind, so the package is removed.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped by SIGTERM"))
    out_dir = tempfile.mkdtemp(prefix="torvelin-cpack-")
    try:
        deb = build_package(out_dir)
        check_package(deb)
        if os.geteuid() != 0:
            print("skipped installing %s: apt-get needs root" % os.path.basename(deb))
            return SKIPPED
        with open(LOCK, "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            install_run_remove(deb)
        return 0
    finally:
        shutil.rmtree(out_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
