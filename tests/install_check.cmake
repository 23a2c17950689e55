# Installs a build into a fresh prefix, as `cmake --install` does for a user, and checks that the
# program, the replay tool, the desktop entry and the icons land where a desktop looks for them.
# cmake -DBUILD_DIR=... -DPREFIX=... -DDESKTOP_FILE_VALIDATE=... -P install_check.cmake
foreach(var BUILD_DIR PREFIX DESKTOP_FILE_VALIDATE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "install check: ${var} is not set")
  endif()
endforeach()

function(fail what)
  message(SEND_ERROR "install check: ${what}")
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install check: cmake --install ${BUILD_DIR} failed:\n${log}")
endif()

# The two programs, executable; the replay tool runs from where it landed.
foreach(program gaikaku gaikaku-replay)
  execute_process(COMMAND test -x "${PREFIX}/bin/${program}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    fail("no executable bin/${program}")
  endif()
endforeach()
execute_process(COMMAND "${PREFIX}/bin/gaikaku-replay" --keys 2 --state
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT report MATCHES "\nA 2\nended no\n$")
  fail("the installed gaikaku-replay did not run the lesson (status ${status}): ${errors}")
endif()

# The menu entry: its names, the command and the icon, and valid by the freedesktop rules.
set(entry "${PREFIX}/share/applications/gaikaku.desktop")
if(NOT EXISTS "${entry}")
  fail("no share/applications/gaikaku.desktop")
else()
  file(READ "${entry}" text)
  foreach(line "Name[ja]=多角形の外角の和" "Exec=gaikaku" "Icon=gaikaku" "Type=Application")
    string(FIND "\n${text}" "\n${line}\n" at)
    if(at EQUAL -1)
      fail("the desktop entry lacks the line ${line}")
    endif()
  endforeach()
  if(NOT DESKTOP_FILE_VALIDATE)
    fail("desktop-file-validate is not installed (Debian package desktop-file-utils)")
  else()
    execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${entry}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(NOT status EQUAL 0 OR NOT log STREQUAL "")
      fail("desktop-file-validate: ${log}")
    endif()
  endif()
endif()

# The icon at every size, as a PNG of that size (its IHDR width and height).
foreach(size 48 64 128 256)
  set(icon "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/gaikaku.png")
  if(NOT EXISTS "${icon}")
    fail("no ${size}x${size} icon")
    continue()
  endif()
  file(READ "${icon}" head LIMIT 24 HEX)
  math(EXPR side "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${side}" 2 -1 side)
  string(LENGTH "${side}" digits)
  math(EXPR pad "8 - ${digits}")
  string(REPEAT "0" ${pad} zeros)
  set(want "89504e470d0a1a0a0000000d49484452${zeros}${side}${zeros}${side}")
  if(NOT head STREQUAL want)
    fail("the ${size}x${size} icon is not a PNG of ${size} x ${size} pixels")
  endif()
endforeach()
