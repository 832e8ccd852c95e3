# SPDX-License-Identifier: GPL-3.0-or-later
# The Python interpreter for the test and benchmark scripts: ${Python3_EXECUTABLE}.
#
# The scripts read screenshots with PIL (python3-pil). Where the first
# python3 on the PATH lacks it (a pyenv or virtual environment of one's own),
# the first one that has it is taken instead. One given on the command line
# (-DPython3_EXECUTABLE=...) is taken as it is.

function(torvelin_python_has_pil result candidate)
  execute_process(COMMAND ${candidate} -c "import PIL"
                  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  if(failed)
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

if(NOT Python3_EXECUTABLE)
  find_program(TORVELIN_PYTHON_WITH_PIL NAMES python3 NAMES_PER_DIR
               VALIDATOR torvelin_python_has_pil)
  if(TORVELIN_PYTHON_WITH_PIL)
    set(Python3_EXECUTABLE ${TORVELIN_PYTHON_WITH_PIL})
  endif()
endif()
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  # The script tests then fail, saying why, instead of vanishing.
  message(STATUS "No Python 3 with PIL: the script tests will fail "
                 "(scripts/setup.sh test installs python3 and python3-pil)")
  set(Python3_EXECUTABLE python3)
endif()
