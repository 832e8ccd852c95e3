# SPDX-License-Identifier: GPL-3.0-or-later
# Run as a test: every source and test file in the tree is in one of the
# build's lists. A file left out of them is not built, or a test not run,
# and nothing else would say so.
#
#   cmake -DROOT=<source dir> -DLISTED=<file with one listed path a line>
#         [-DBENCH=ON] -P CheckSourceLists.cmake

cmake_minimum_required(VERSION 3.25)

file(STRINGS ${LISTED} listed)
file(GLOB_RECURSE present RELATIVE ${ROOT}
     ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/src/*.c)
file(GLOB more RELATIVE ${ROOT}
     ${ROOT}/tests/unit/*/test_*.cpp ${ROOT}/tests/unit/*/*/test_*.cpp ${ROOT}/tests/window/test_*.cpp ${ROOT}/tests/scaled/test_*.cpp
     ${ROOT}/tests/e2e/test_*.py ${ROOT}/tests/structure/*.py
     ${ROOT}/tests/storm/*.cpp ${ROOT}/tests/storm/*.h)
list(APPEND present ${more})
if(BENCH)
  file(GLOB benches RELATIVE ${ROOT} ${ROOT}/bench/*.cpp)
  list(APPEND present ${benches})
endif()

set(missing)
foreach(f ${present})
  if(NOT "${ROOT}/${f}" IN_LIST listed)
    list(APPEND missing ${f})
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "in no list of the build (src/**/CMakeLists.txt, tests/CMakeLists.txt, "
                      "bench/CMakeLists.txt):\n  ${text}")
endif()
list(LENGTH present count)
message(STATUS "all ${count} source and test files are listed")
