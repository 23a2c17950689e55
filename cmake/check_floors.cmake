# Fails when an include in the core's floors points up or sideways: the console includes only
# the console, the lesson the console and itself, the shell those and itself, and the window rules
# the console and themselves. Run as: cmake -DSOURCE_DIR=<tree> -P check_floors.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_floors.cmake: give -DSOURCE_DIR=<the source tree>")
endif()

set(floors console lesson shell window)
set(may_include_console console)
set(may_include_lesson console lesson)
set(may_include_shell console lesson shell)
set(may_include_window console window)

set(faults "")
foreach(floor IN LISTS floors)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/${floor}/*.h ${SOURCE_DIR}/${floor}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
      # A name with no folder is the includer's own folder's.
      if(NOT included MATCHES "/")
        continue()
      endif()
      string(REGEX REPLACE "/.*$" "" folder "${included}")
      if(NOT folder IN_LIST floors)
        continue()  # a system or generated header
      endif()
      if(NOT folder IN_LIST may_include_${floor})
        string(REPLACE ";" "/, " allowed "${may_include_${floor}}")
        string(APPEND faults "\n  ${source} includes ${included}: ${floor}/ may include only ${allowed}/")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "An include points up a floor (console, then lesson, then shell; the window "
                      "rules beside the shell):${faults}")
endif()
