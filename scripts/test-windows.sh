#!/usr/bin/env bash
# Builds gaikaku.exe with MinGW-w64 and tests it: the file itself (size, imports, the same bytes
# at every build), then the program under wine in a real X window (Xvfb and openbox), typed at
# and dragged on with xdotool.
#
# Usage: scripts/test-windows.sh [BUILD_DIR]     (default: build)
# BUILD_DIR holds a native gaikaku-replay (a plain `cmake --build` of the project makes it): every
# picture the window shows is compared, pixel for pixel, with what it draws for the same keys.
# The Windows program is built in build/windows (the windows preset). Wine runs in a prefix of its own in a temporary
# folder, with its own HOME, and only that prefix's wineserver is ended. Prints PASS or FAIL per
# check and a closing count; exits non-zero when any check fails (the work folder is then kept).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

build=$(cd "${1:-build}" && pwd)
replay=$build/gaikaku-replay
winbuild=$root/build/windows
program=$winbuild/win32/gaikaku.exe
check_tool=$winbuild/win32/gaikaku-window-check.exe
# ImageMagick's own tools by their full path: another `convert` may come first on PATH.
convert=/usr/bin/convert
compare=/usr/bin/compare
import=/usr/bin/import
readonly screen_w=1440 screen_h=960

fail_early() { echo "FAIL: $*"; echo "0 passed, 1 failed"; exit 1; }
[ -x "$replay" ] || fail_early "$replay is missing: build the project first"
for tool in cmake x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-objdump wine wineserver Xvfb openbox \
  xdotool wmctrl numlockx xwininfo xprop python3 "$convert" "$compare" "$import"; do
  command -v "$tool" >/dev/null || fail_early "$tool is not installed (scripts/install-deps.sh test)"
done

work=$(mktemp -d /tmp/gaikaku-windows.XXXXXX)
passed=0
failed=0
app_pid=
xs_wid=
script=

check() {  # NAME COMMAND...: runs one check and reports it
  local name=$1
  shift
  if "$@"; then
    echo "PASS: $name"
    passed=$((passed + 1))
  else
    echo "FAIL: $name"
    failed=$((failed + 1))
  fi
}

# ---- the Windows build ----

configure_windows() {  # SOURCE BUILD: the windows preset as one configure line, for a second folder
  cmake -S "$1" -B "$2" -G Ninja --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE="$1/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DGAIKAKU_WERROR=ON >/dev/null
}

echo "== gaikaku.exe"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

size_fits() {
  local size
  size=$(stat -c %s "$program")
  echo "  gaikaku.exe: $size bytes"
  [ "$size" -le $((300 * 1024)) ]
}
imports_system_dlls_only() {
  local dll bad=0
  while read -r dll; do
    case ${dll,,} in
      kernel32.dll | user32.dll | gdi32.dll | imm32.dll | shell32.dll | ole32.dll | msvcrt.dll) ;;
      *) echo "  imports $dll"; bad=1 ;;
    esac
  done < <(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p')
  [ "$bad" -eq 0 ]
}
# Built again from scratch in another folder, later: the same bytes.
reproducible() {
  local again=$work/again
  configure_windows "$root" "$again" && cmake --build "$again" -j "$jobs" >/dev/null || return 1
  cmp "$program" "$again/win32/gaikaku.exe"
}

check "gaikaku.exe is at most 300 KB" size_fits
check "gaikaku.exe imports system DLLs only" imports_system_dlls_only
check "gaikaku.exe is byte for byte the same when built again in another folder" reproducible

# ---- X session: Xvfb, openbox, windows, keys and pictures ----
# Kept apart, with the names of the desktop test's X session library (scripts/lib/xsession.sh),
# so that the library can take its place.

xvfb_pid=
wm_pid=

xs_start() {  # WxH: a 24-bit screen with openbox on it; exports DISPLAY
  # At 8 bits there is no renderer for SDL, at 16 colours are quantised: 24 bits.
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; return 1; }
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
  # openbox with its stock configuration, not the caller's.
  XDG_CONFIG_HOME=$work/openbox-config openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do timeout 2 wmctrl -m >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "openbox did not start"
  cat "$work/openbox.log"
  return 1
}

xs_stop() {
  local pid
  for pid in $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  for pid in $wm_pid $xvfb_pid; do wait "$pid" 2>/dev/null || true; done
  wm_pid=
  xvfb_pid=
}

xs_find_window() {  # CLASSNAME: its visible top-level window into xs_wid
  xs_wid=$(timeout 5 xdotool search --onlyvisible --classname "$1" 2>/dev/null | tail -n 1) || wid=
  [ -n "$xs_wid" ]
}

xs_window_size() { xwininfo -id "$xs_wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }

xs_wait_size() {  # WxH, or !WxH for any other size: waits 5 s at most
  local want=$1 now
  for _ in $(seq 50); do
    now=$(xs_window_size)
    if [ "${want#!}" != "$want" ]; then [ "$now" != "${want#!}" ] && return 0
    elif [ "$now" = "$want" ]; then return 0
    fi
    sleep 0.1
  done
  echo "  window is $now, expected $want"
  return 1
}

xs_reference() {  # KEYS -> path of gaikaku-replay's picture for these keys
  local name
  name=$work/ref-$(printf '%s' "$1" | md5sum | cut -c1-16).png
  [ -f "$name" ] || "$replay" --keys "$1" --png "$name" || return 1
  echo "$name"
}

# Where the picture lies in a client area of WxH, as the scaling rule places it: "whole SCALE"
# or "sharp WIDTH HEIGHT X Y". Only the sizes this test makes.
xs_geometry() {
  case $1 in
    640x400) echo "whole 1" ;;
    1280x800) echo "whole 2" ;;
    1000x700) echo "sharp 1000 625 0 37" ;;       # 16:10 fills the width; 1x would cover 41 %
    1440x960) echo "sharp 1440 900 0 30" ;;       # the fullscreen screen; 2x would cover 79 %
    *) echo "unknown" ;;
  esac
}

# Compares a screenshot (raw 8-bit RGB of a WxH window) with replay's picture: at a whole-number
# scale every device pixel, black bars included (byte for byte, against an enlarged picture made
# once); at sharp scale the device pixel under each picture pixel's centre, of which at least
# 99 % must be exact. Prints 0 when it matches, else how it differs.
xs_matches() {  # RAW WxH REFERENCE
  local raw=$1 size=$2 ref=$3 w=${2%x*} h=${2#*x} kind a b c d ae expected
  [ "$(stat -c %s "$raw")" -eq $((w * h * 3)) ] || { echo "a picture of another size than ${size}"; return; }
  read -r kind a b c d <<<"$(xs_geometry "$size")"
  case $kind in
    whole)
      expected=$ref.$size.rgb
      [ -f "$expected" ] || "$convert" "$ref" -sample "$((a * 100))%" -background black \
        -gravity center -extent "$size" -depth 8 "rgb:$expected"
      if cmp -s "$raw" "$expected"; then echo 0; else echo "pixels differ"; fi
      ;;
    sharp)
      "$convert" -size "$size" -depth 8 "rgb:$raw" -crop "${a}x${b}+${c}+${d}" +repage \
        -sample '640x400!' "$raw.sampled.png"
      ae=$("$compare" -metric AE "$raw.sampled.png" "$ref" null: 2>&1) || true
      if [[ $ae =~ ^[0-9]+$ ]] && [ "$ae" -le 2560 ]; then echo 0; else echo "$ae pixels differ"; fi
      ;;
    *) echo "a window of $size, for which this test knows no geometry" ;;
  esac
}

xs_shot() {  # RAW: the window's pixels as raw 8-bit RGB; prints the window's size
  local size
  size=$(xs_window_size) && timeout 5 "$import" -window "$xs_wid" -depth 8 "rgb:$1" 2>/dev/null &&
    echo "$size"
}

shots=0
xs_expect_picture() {  # KEYS: waits (5 s at most) until the window shows replay's picture
  local ref shot size result=none
  ref=$(xs_reference "$1") || return 1
  shots=$((shots + 1))
  shot=$work/shot-$shots.rgb
  for _ in $(seq 100); do
    alive || { echo "  the program is no longer running"; return 1; }
    if [ -n "$xs_wid" ] && size=$(xs_shot "$shot"); then
      result=$(xs_matches "$shot" "$size" "$ref")
      [ "$result" = 0 ] && return 0
    fi
    sleep 0.05
  done
  [ -z "$size" ] || "$convert" -size "$size" -depth 8 "rgb:$shot" "${shot%.rgb}.png" 2>/dev/null || true
  local keys=$1
  [ ${#keys} -le 60 ] || keys="${keys:0:60}..."
  echo "  window (${shot%.rgb}.png) differs from replay --keys '$keys' ($ref): $result"
  return 1
}

xs_numlock() {  # on|off: sets NumLock and makes sure it took
  numlockx "$1" && [ "$(numlockx status)" = "Numlock is $1" ]
}

xs_close() { timeout 5 wmctrl -i -c "$xs_wid"; }  # as the title bar's close button does

xs_title() { xdotool getwindowname "$xs_wid"; }

# ---- wine, in a prefix of its own ----

prefix=
wine_start() {
  local home=$work/home
  mkdir -p "$home/.config" "$home/.local/share" "$home/.cache"
  export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$work/runtime
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  prefix=$work/wineprefix
  # No Mono or Gecko installers, no menu entries on the caller's desktop, no debug chatter.
  export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # A server that stays up between the programs this test starts (ended at the end). Its
  # output, and wine's, goes to files: a pipe would stay open in the server, and block.
  mkdir -p "$prefix"
  wineserver -p >"$work/wineserver.log" 2>&1 || { cat "$work/wineserver.log"; return 1; }
  wine wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; return 1; }
}

wine_stop() {
  [ -n "$prefix" ] || return 0
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1 || true
  prefix=
}

cleanup() {
  if [ -n "$app_pid" ]; then kill -KILL "$app_pid" 2>/dev/null || true; fi
  wine_stop
  xs_stop
  if [ "$failed" -eq 0 ]; then rm -rf "$work"; else echo "Screenshots and logs kept in $work"; fi
}
trap cleanup EXIT

alive() {  # the program runs (a finished child stays as a zombie until it is waited for)
  local state
  [ -n "$app_pid" ] && [ -r "/proc/$app_pid/stat" ] || return 1
  read -r _ _ state _ <"/proc/$app_pid/stat" || return 1
  [ "$state" != Z ]
}

start_program() {  # [EXE [ARGUMENT...]]: starts the program (the built one) and waits for its menu
  local exe=${1:-$program}
  [ $# -eq 0 ] || shift
  script=
  xs_wid=
  wine "$exe" "$@" >"$work/program.log" 2>&1 &
  app_pid=$!
  for _ in $(seq 100); do xs_find_window gaikaku.exe && break; alive || break; sleep 0.1; done
  [ -n "$xs_wid" ] || { echo "  no window appeared"; sed 's/^/  | /' "$work/program.log"; return 1; }
  xs_expect_picture "" && timeout 5 xdotool windowfocus --sync "$xs_wid"
}

wait_exit() {  # waits (5 s at most) for the program to end with status 0
  local status=0
  for _ in $(seq 100); do alive || break; sleep 0.05; done
  if alive; then
    echo "  still running after 5 s"
    kill -KILL "$app_pid"
  fi
  wait "$app_pid" || status=$?
  app_pid=
  [ "$status" -eq 0 ] || { echo "  exit status $status"; sed 's/^/  | /' "$work/program.log"; return 1; }
}

stop_program() {  # ends a program a failed check left behind
  if [ -n "$app_pid" ]; then
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
  fi
}

press() {  # XDOTOOL_KEY SCRIPT: types one key and waits for the picture of the keys so far
  script+=$2
  timeout 5 xdotool key "$1" || return 1
  xs_expect_picture "$script"
}

# A console program's output under wine ends its lines with CR LF.
window_check() { wine "$check_tool" "$1" >"$work/check.txt" 2>&1 && tr -d '\r' <"$work/check.txt"; }

echo "== wine on Xvfb"
wine_began=$SECONDS
xs_start "${screen_w}x${screen_h}" || fail_early "no X session"
wine_start || fail_early "wine did not set up its prefix"

# ---- the menu, a lesson, the keys, the end ----

menu_shows() {  # the window opens at the rule's size for 90 % of a 1440 x 960 desktop: 2x exactly
  start_program || return 1
  [ "$(xs_window_size)" = 1280x800 ] || { echo "  window is $(xs_window_size), expected 1280x800"; return 1; }
}
title_is_japanese() { [ "$(xs_title)" = "多角形の外角の和" ]; }
dpi_aware() { [ "$(window_check dpi)" = per-monitor ]; }
# The window's icon as X shows it (32 x 32) is the program's own, pixel for pixel.
icon_shown() {
  python3 - "$winbuild/win32/gaikaku.ico" "$work/icon-32.png" <<'PY' || return 1
import struct, sys
data = open(sys.argv[1], "rb").read()
for i in range(struct.unpack("<H", data[4:6])[0]):
    w, _, _, _, _, _, size, offset = struct.unpack("<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
    if w == 32:
        open(sys.argv[2], "wb").write(data[offset:offset + size])
PY
  xprop -id "$xs_wid" -notype 32c _NET_WM_ICON | python3 -c '
import re, struct, sys
text = sys.stdin.read()
numbers = [int(n) for n in re.findall(r"\d+", text.split("=", 1)[1])] if "=" in text else []
while len(numbers) >= 2:  # width, height, then ARGB pixels; several sizes one after the other
    w, h = numbers[0], numbers[1]
    if (w, h) == (32, 32):
        sys.stdout.buffer.write(b"".join(struct.pack("BBBB", p >> 16 & 255, p >> 8 & 255, p & 255, p >> 24)
                                         for p in numbers[2:2 + w * h]))
        break
    numbers = numbers[2 + w * h:]
' >"$work/icon-x.rgba"
  [ -s "$work/icon-x.rgba" ] || { echo "  no 32 x 32 icon on the window"; return 1; }
  "$convert" -size 32x32 -depth 8 "rgba:$work/icon-x.rgba" "$work/icon-x.png"
  [ "$("$compare" -metric AE "$work/icon-32.png" "$work/icon-x.png" null: 2>&1)" = 0 ]
}
numlock_on_keypad() {  # keypad 6 and 8 move vertex B
  xs_numlock on && press KP_Right 6 && press KP_Up 8 && [ "$(numlockx status)" = "Numlock is on" ]
}
numlock_off_keypad() {  # the same keys give digits, not cursor keys, with NumLock off
  xs_numlock off && press KP_Left 4 && press KP_Down 2 && press KP_Down 2 &&
    [ "$(numlockx status)" = "Numlock is off" ]
}
cursor_keys() { press Right '{right}' && press Up '{up}' && press Left '{left}' && press Down '{down}'; }
# Gathering: every key with or without a character takes one step, modifier keys none; a tap of
# Alt or F10 must not open the window menu (which would take the next key).
gathering_keys() {
  press KP_End 1 || return 1  # keypad 1 with NumLock off ends editing
  local key
  for key in a Shift_L z Control_L space Alt_L minus Num_Lock period Return Escape Shift_R \
    F1 Home Tab BackSpace F10 Insert Delete Control_R KP_Home KP_Begin slash q; do
    case $key in
      Shift_* | Control_* | Alt_* | Num_Lock) press "$key" '' || return 1 ;;
      *) press "$key" x || return 1 ;;  # replay: any key is one step
    esac
  done
}
end_prompt_one_exits() { timeout 5 xdotool key 1 && wait_exit; }

echo "== menu, lesson and keys"
check "menu shows at 2x (1280x800 on a 1440x960 screen), exact colours" menu_shows
check "window title is 多角形の外角の和" title_is_japanese
check "the window shows the program's own icon" icon_shown
check "the window is per-monitor DPI aware (manifest)" dpi_aware
check "main-row 2 starts the quadrilateral lesson" press 2 2
check "keypad 6 and 8 with NumLock on move vertex B" numlock_on_keypad
check "keypad 4 and 2 with NumLock off move vertex B" numlock_off_keypad
check "cursor keys move vertex D" cursor_keys
check "keypad 1 ends editing; 19 keys gather, modifiers count as none, Alt and F10 open no menu" \
  gathering_keys
check "\"1\" at the end prompt ends the program with status 0" end_prompt_one_exits
stop_program

# ---- the window: sizes, fullscreen ----

into_gathering() {  # quadrilateral, one move, three gathering steps
  start_program && press 2 2 && press Right '{right}' && press 1 1 &&
    press a x && press b x && press c x
}
resize_sharp() {  # 1000x700: sharp scaling to 1000x625; the next key takes exactly one step
  timeout 5 xdotool windowsize "$xs_wid" 1000 700 && xs_wait_size 1000x700 &&
    xs_expect_picture "$script" && press d x
}
no_smaller_than_picture() {  # Windows itself keeps the client area at 640x400 at least
  local size
  size=$(window_check shrink) || return 1
  [ "$size" = 640x400 ] || { echo "  asked for 300x200, got $size"; return 1; }
  xs_wait_size 640x400 && xs_expect_picture "$script" && press e x
}
back_to_2x() {
  timeout 5 xdotool windowsize "$xs_wid" 1280 800 && xs_wait_size 1280x800 && xs_expect_picture "$script"
}
toggle_fullscreen() {  # KEY: on (the whole screen, picture sharp), off again, and it is no key
  timeout 5 xdotool key "$1" && xs_wait_size ${screen_w}x${screen_h} && xs_expect_picture "$script" &&
    timeout 5 xdotool key "$1" && xs_wait_size 1280x800 && xs_expect_picture "$script" &&
    press f x
}

starts_fullscreen() {  # for a projector: --fullscreen, and F11 back to the window
  start_program "$program" --fullscreen && xs_wait_size ${screen_w}x${screen_h} &&
    timeout 5 xdotool key F11 && xs_wait_size 1280x800 && xs_expect_picture "" && press 1 1
}

echo "== the window while gathering"
check "reach the gathering phase" into_gathering
check "resize to 1000x700: sharp picture, next key takes one step" resize_sharp
check "the window cannot be made smaller than 640x400" no_smaller_than_picture
check "resize back to 1280x800: 2x exactly" back_to_2x
check "F11 toggles borderless fullscreen on and off, is no key, nothing lost" toggle_fullscreen F11
check "Alt+Enter toggles fullscreen on and off, is no key, nothing lost" toggle_fullscreen alt+Return
stop_program
check "gaikaku.exe --fullscreen starts fullscreen; F11 gives the window at 2x" starts_fullscreen
stop_program

# ---- the mouse, held keys ----

# Where slot A (the vertex the cursor keys move) is after KEYS, in device pixels of the 2x window.
vertex_a() {
  "$replay" --keys "$1" --state | awk '$1 == "AX" { x = $2 } $1 == "AY" { y = $2 } END { print 2 * x, 2 * y }'
}
drag() {  # X Y DX DY STEPS: a mouse drag in STEPS moves from (X, Y) by (DX, DY)
  local x=$1 y=$2 i
  timeout 5 xdotool mousemove --window "$xs_wid" "$x" "$y" && timeout 5 xdotool mousedown 1 || return 1
  for ((i = 1; i <= $5; i++)); do
    timeout 5 xdotool mousemove --window "$xs_wid" $((x + $3 * i / $5)) $((y + $4 * i / $5)) || return 1
    sleep 0.02
  done
  timeout 5 xdotool mouseup 1
}
drag_vertex() {  # 130 px right and 70 px up at 2x: 6 steps right, 3 up
  local x y
  start_program && press 2 2 || return 1
  read -r x y < <(vertex_a "$script")
  drag "$x" "$y" 130 -70 10 || return 1
  script+='{right}{right}{right}{right}{right}{right}{up}{up}{up}'
  xs_expect_picture "$script"
}
drag_elsewhere_does_nothing() {  # far from both vertices, then a key still takes one step
  drag 40 700 300 -300 6 && sleep 0.3 && xs_expect_picture "$script" && press Left '{left}'
}
held_right_repeats() {  # held for 1.5 s, the vertex moves many times (X repeats at 25 Hz)
  local n steps size shot=$work/held.rgb
  timeout 5 xdotool keydown Right && sleep 1.5 && timeout 5 xdotool keyup Right || return 1
  sleep 0.3
  size=$(xs_shot "$shot") || return 1
  # About 22 presses: the first, then 25 a second after a delay of 660 ms. Nearest first.
  for n in $(seq 2 60 | awk '{ print ($1 > 22 ? $1 - 22 : 22 - $1), $1 }' | sort -n | cut -d' ' -f2); do
    steps=$(printf '{right}%.0s' $(seq "$n"))
    if [ "$(xs_matches "$shot" "$size" "$(xs_reference "$script$steps")")" = 0 ]; then
      echo "  $n steps"
      script+=$steps
      return 0
    fi
  done
  echo "  the picture is not that of 2 to 60 steps right"
  return 1
}
held_one_acts_once() {  # "1" held for 2 s at the end of editing: only the first gathering screen
  timeout 5 xdotool keydown 1 && sleep 2 && timeout 5 xdotool keyup 1 || return 1
  script+=1
  sleep 0.3
  xs_expect_picture "$script" && press space x
}

echo "== the mouse and held keys"
check "a mouse drag of the cursor-key vertex gives the picture of the equivalent keys" drag_vertex
check "a drag away from the vertices changes nothing" drag_elsewhere_does_nothing
check "a held cursor key repeats" held_right_repeats
check "a held \"1\" acts once" held_one_acts_once
stop_program

# ---- Ctrl+S ----

saved_pictures() { find "$HOME" "$prefix/drive_c/users" -name 'gaikaku-*.png' 2>/dev/null | sort -u; }
save_picture() {
  local before after file title
  start_program && press 3 3 && press Up '{up}' || return 1
  before=$(saved_pictures | wc -l)
  timeout 5 xdotool key ctrl+s || return 1
  for _ in $(seq 50); do [ "$(saved_pictures | wc -l)" -gt "$before" ] && break; sleep 0.1; done
  file=$(saved_pictures | tail -n 1)
  after=$(saved_pictures | wc -l)
  [ "$after" -eq $((before + 1)) ] || { echo "  no new picture in the Pictures folder"; return 1; }
  title=$(xs_title)
  case $title in
    *"${file##*/}"*) ;;
    *) echo "  title '$title' does not name ${file##*/}"; return 1 ;;
  esac
  "$convert" "$(xs_reference "$script")" -sample 200% "$work/saved-expected.png"
  [ "$("$compare" -metric AE "$file" "$work/saved-expected.png" null: 2>&1)" = 0 ] ||
    { echo "  $file differs from replay's picture at 2x"; return 1; }
  # It was no key: the picture is unchanged and the next key takes one step.
  xs_expect_picture "$script" && press Up '{up}'
}
save_twice() {  # two saves within a second: two files, none overwritten
  local before
  before=$(saved_pictures | wc -l)
  timeout 5 xdotool key ctrl+s ctrl+s || return 1
  for _ in $(seq 50); do [ "$(saved_pictures | wc -l)" -ge $((before + 2)) ] && return 0; sleep 0.1; done
  echo "  $(($(saved_pictures | wc -l) - before)) new files, expected 2"
  return 1
}

title_comes_back() {  # the title tells where the picture went for a few seconds only
  for _ in $(seq 80); do
    [ "$(xs_title)" = "多角形の外角の和" ] && return 0
    sleep 0.1
  done
  echo "  the title is still '$(xs_title)'"
  return 1
}

echo "== saving the picture"
check "Ctrl+S saves the picture (2x PNG, exact) into Pictures, says where in the title, is no key" \
  save_picture
check "Ctrl+S twice at once: a second file, nothing overwritten" save_twice
check "the plain title comes back after a few seconds" title_comes_back
stop_program

# ---- closing ----

close_at() {  # KEYS...: pairs of xdotool key and script, then the window is closed
  start_program || return 1
  while [ $# -gt 0 ]; do
    press "$1" "$2" || return 1
    shift 2
  done
  xs_close && wait_exit
}

echo "== closing the window"
check "close at the menu ends with status 0" close_at
check "close while editing ends with status 0" close_at 3 3 Left '{left}'
check "close while gathering ends with status 0" close_at 4 4 1 1 a x
check "close at the end prompt ends with status 0" close_at 1 1 1 1 1 1
stop_program

# ---- copied anywhere ----

from_japanese_folder() {  # a copy in a folder with a Japanese name runs and leaves nothing beside it
  local folder="$work/授業の教材 (数学)"
  mkdir -p "$folder" && cp "$program" "$folder/gaikaku.exe" || return 1
  start_program "$folder/gaikaku.exe" && press 1 1 && press 1 1 && press 1 1 || return 1
  timeout 5 xdotool key 1 && wait_exit || return 1
  [ "$(ls -A "$folder")" = gaikaku.exe ] || { echo "  the folder now holds: $(ls -A "$folder")"; return 1; }
}

echo "== copied anywhere"
check "a copy in a folder with a Japanese name starts, runs and ends with status 0" from_japanese_folder
stop_program

echo "wine tests took $((SECONDS - wine_began)) s"
echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
