# The floor check passes on the source tree and fails, naming the file, on a tree with one
# upward or sideways include per floor. Run as: cmake -DSOURCE_DIR=<tree> -DWORK_DIR=<dir> -P ...
cmake_minimum_required(VERSION 3.20)
set(check ${CMAKE_CURRENT_LIST_DIR}/check_floors.cmake)

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -P ${check}
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the source tree fails its own floor check:\n${errors}")
endif()

# Each case: a file, what it includes, whether the check must refuse it.
set(cases
  "lesson/edit.cpp|shell/shell.h|refused"
  "console/screen.cpp|lesson/figure.h|refused"
  "console/key.h|window/key_press.h|refused"
  "shell/program.cpp|window/window_session.h|refused"
  "window/session.cpp|shell/program.h|refused"
  "window/session.cpp|lesson/figure.h|refused"
  "shell/menu.cpp|lesson/figure.h|allowed"
  "window/fit.cpp|console/surface.h|allowed"
  "lesson/figure.cpp|figure.h|allowed"
  "console/screen.cpp|SDL2/SDL.h|allowed")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 included)
  list(GET parts 2 expected)
  set(tree ${WORK_DIR}/floors-case)
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/${file} "// a case of the floor check\n#include \"${included}\"\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${check}
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(expected STREQUAL "refused")
    if(status EQUAL 0)
      message(FATAL_ERROR "${file} including ${included} passed the floor check")
    endif()
    string(FIND "${errors}" "${file} includes ${included}" named)
    if(named EQUAL -1)
      message(FATAL_ERROR "the refusal of ${file} including ${included} does not name it:\n${errors}")
    endif()
  elseif(NOT status EQUAL 0)
    message(FATAL_ERROR "${file} including ${included} was refused:\n${errors}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR}/floors-case)
