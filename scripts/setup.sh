#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets Torvelin up on Debian or Ubuntu and then runs it or tests it.
#
#   bash scripts/setup.sh run    install what is missing, build, start the program
#   bash scripts/setup.sh test   install what is missing, build, run every test
#
# Safe to run again: packages already installed are not touched, and the
# build only recompiles what changed.
set -euo pipefail

# Needed to build and run the program (the build includes the tests and the
# benchmarks, so their libraries are here too).
BUILD_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  # Qt 6 with its code generators; Qt's CMake files ask for OpenGL's headers
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # Xlib, shared memory, damage and regions, monitors; XTest for bench/xtest_drag;
  # xcb for the connection the full-screen windows' pointer is read on, and
  # for handing the server a capture's memory file (shared memory 1.2)
  libx11-dev libxext-dev libxtst-dev libxfixes-dev libxdamage-dev libxrandr-dev
  libxcb1-dev libxcb-shm0-dev libx11-xcb-dev
  libgtest-dev libbenchmark-dev
  # Wayland: Qt's platform for it, the client library and the protocol
  # code generator (the wlroots protocols are described in the source tree)
  qt6-wayland libwayland-dev
  # Qt's handles of its own Wayland objects (the host window's surface) and
  # its window-system event delivery (pointer events read on the main thread)
  qt6-base-private-dev
  fonts-noto-cjk
)

# Needed only by the tests: the end-to-end tests drive the real program on
# their own X servers, with and without a window manager.
TEST_PACKAGES=(
  python3 python3-pil
  # X servers and a window manager; input (xdotool), windows (xwininfo, xprop
  # from x11-utils), screen sizes and resources (xrandr, xrdb from
  # x11-xserver-utils), the root window's picture (imagemagick's display)
  xvfb openbox xdotool x11-utils x11-xserver-utils imagemagick
  # the Wayland end-to-end tests: a headless compositor, its screenshots
  # and keyboard, and the desktop portal with what it needs
  sway grim wtype util-linux passwd
  # another client's look at the clipboard (the wlroots data-control protocol)
  wl-clipboard
  dbus dbus-bin xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk pipewire
  # KDE's compositor, run headless by the tests, and the description of the
  # fake input it offers the tests' pointer helper
  kwin-wayland plasma-wayland-protocols
  # GNOME's, with the portal's GNOME back-end; the tests' input and
  # screenshots there go through D-Bus from Python
  gnome-shell xdg-desktop-portal-gnome python3-gi
  # dbus-launch: without a session bus, D-Bus libraries would start one
  # through it; the tests show that the program does not let them
  dbus-x11
  # the install and package tests: validators, cpack's DEB tools, man pages
  desktop-file-utils appstream dpkg-dev file groff-base
)

BUILD_DIR=build

usage() {
  echo "usage: bash scripts/setup.sh run|test" >&2
  exit 2
}

say() {
  echo "setup: $*" >&2
}

# Prints the packages of the list that are not installed.
missing_packages() {
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q ' installed$'; then
      echo "$p"
    fi
  done
}

install_packages() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    say "not a Debian or Ubuntu system: make sure these are installed: $*"
    return 0
  fi
  local missing
  mapfile -t missing < <(missing_packages "$@")
  if [ "${#missing[@]}" -eq 0 ]; then
    return 0
  fi
  local apt=()
  if [ "$(id -u)" -eq 0 ]; then
    apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    apt=(sudo -n env DEBIAN_FRONTEND=noninteractive apt-get)
  else
    say "these packages are missing and installing them needs root:"
    say "  sudo apt-get install ${missing[*]}"
    exit 1
  fi
  say "installing ${missing[*]}"
  "${apt[@]}" update -qq
  "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD_DIR"
}

# A second tree with AddressSanitizer and UndefinedBehaviorSanitizer (leak
# checking on) for the unit, window and storm tests; benchmarks and the
# end-to-end tests are left to the plain tree.
SANITIZER_DIR=build-asan
sanitizer_build() {
  cmake -S . -B "$SANITIZER_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTORVELIN_SANITIZE=ON -DTORVELIN_BENCH=OFF >/dev/null
  cmake --build "$SANITIZER_DIR"
}

[ $# -eq 1 ] || usage
cd "$(dirname "${BASH_SOURCE[0]}")/.."

case "$1" in
  run)
    install_packages "${BUILD_PACKAGES[@]}"
    build
    exec "$BUILD_DIR/torvelin"
    ;;
  test)
    install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build
    (cd "$BUILD_DIR" && ctest --output-on-failure --no-tests=error -j "$(nproc)")
    say "the same tests under the sanitizers"
    sanitizer_build
    cd "$SANITIZER_DIR"
    exec ctest --output-on-failure --no-tests=error -j "$(nproc)" -LE e2e
    ;;
  *)
    usage
    ;;
esac
