# SPDX-License-Identifier: GPL-3.0-or-later
# Client code for Wayland protocols, generated with wayland-scanner at build
# time from the XML descriptions in the source tree.

find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

# Adds the generated header and code of protocol `xml` to `target`; the
# header is <name-client-protocol.h>, where name is the XML file's name.
function(torvelin_wayland_protocol target visibility xml)
  get_filename_component(name ${xml} NAME_WE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  set(header ${dir}/${name}-client-protocol.h)
  set(code ${dir}/${name}-protocol.c)
  add_custom_command(
    OUTPUT ${header} ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml}
    VERBATIM)
  target_sources(${target} PRIVATE ${header} ${code})
  target_include_directories(${target} ${visibility} ${dir})
  target_link_libraries(${target} ${visibility} PkgConfig::WAYLAND_CLIENT)
endfunction()
