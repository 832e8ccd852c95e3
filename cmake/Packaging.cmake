# SPDX-License-Identifier: GPL-3.0-or-later
# Debian package: cpack -G DEB in the build directory makes
# torvelin_<version>-1_<arch>.deb, installable with apt-get install ./file.deb.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torvelin)
set(CPACK_PACKAGE_VENDOR "Torvelin developers")
set(CPACK_PACKAGE_CONTACT "Torvelin developers <maintainers@torvelin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Torvelin freezes a picture of the whole screen and lets you draw over it\n"
    "with the mouse: freehand, dashed and dotted lines, straight lines,\n"
    "rectangles, spray, bubbles and a text label. A save tool cuts a rectangle\n"
    "out of a fresh capture of the screen and saves it as a BMP file.\n"
    "It needs an X11 session.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries (Qt 6, Xlib) come from dpkg-shlibdeps. Qt's X11 platform
# plugin ships with libqt6gui6; the Japanese captions need one of the CJK
# faces that the program substitutes for its caption font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic")

# Every Debian package carries its copyright and licence, in the
# machine-readable format, as /usr/share/doc/<package>/copyright.
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
