# SPDX-License-Identifier: GPL-3.0-or-later
# Runs when installing (cmake --install, cpack): writes the desktop entry
# with the program's absolute path under the prefix installed to, and
# installs it.
#
#   TORVELIN_DESKTOP_TEMPLATE  torvelin.desktop.in (@TORVELIN_PROGRAM@ in it)
#   TORVELIN_DESKTOP_WORK      a folder of the build for the written entries
#   TORVELIN_BINDIR            where the program goes (relative to the prefix, or absolute)
#   TORVELIN_APPLICATIONS      where the entry goes (likewise)

# A relative prefix (`--prefix tree`) starts where the install runs, as it
# does for every other file installed.
function(torvelin_under_prefix out path)
  if(NOT IS_ABSOLUTE "${path}")
    set(path "${CMAKE_INSTALL_PREFIX}/${path}")
  endif()
  get_filename_component(path "${path}" ABSOLUTE)
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

torvelin_under_prefix(bindir "${TORVELIN_BINDIR}")
torvelin_under_prefix(applications "${TORVELIN_APPLICATIONS}")
set(TORVELIN_PROGRAM "${bindir}/torvelin")
# One entry per destination: installs into several prefixes from one build
# may run at once.
string(MD5 destination "$ENV{DESTDIR}|${TORVELIN_PROGRAM}")
set(entry "${TORVELIN_DESKTOP_WORK}/${destination}/torvelin.desktop")
configure_file("${TORVELIN_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${entry}")
file(REMOVE_RECURSE "${TORVELIN_DESKTOP_WORK}/${destination}")
