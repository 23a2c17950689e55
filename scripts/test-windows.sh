#!/usr/bin/env bash
# Builds gaikaku.exe with MinGW-w64 and tests it: the file itself (size, imports, the same bytes
# at every build), then the program under wine in a real X window (Xvfb and openbox, the shared X
# session of scripts/lib/xsession.sh), typed at and dragged on with xdotool.
#
# Usage: scripts/test-windows.sh [BUILD_DIR]     (default: build)
# BUILD_DIR holds a native gaikaku-replay (a plain `cmake --build` of the project makes it): every
# picture the window shows is compared with what it draws for the same keys, at the window's fit
# (scripts/lib/picture_check.py: every device pixel exact at a whole-number scale; at sharp scale
# 99 % of the picture pixels' centres exact, none wrong away from an edge).
# The Windows program is built in build/windows (the windows preset). Wine runs in a prefix of its
# own in a temporary folder, with its own HOME, and only that prefix's wineserver is ended. Prints
# PASS or FAIL per check and a closing count; exits non-zero when any check fails (the work folder
# is then kept).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

build=$(cd "${1:-build}" && pwd)
replay=$build/gaikaku-replay
winbuild=$root/build/windows
program=$winbuild/win32/gaikaku.exe
check_tool=$winbuild/win32/gaikaku-window-check.exe
readonly screen_w=1440 screen_h=960
work=$(mktemp -d /tmp/gaikaku-windows.XXXXXX)
# The program is wine, the .exe its first argument.
export XS_WORK=$work XS_PROGRAM=wine XS_REPLAY=$replay
# shellcheck source=lib/xsession.sh
source "$root/scripts/lib/xsession.sh"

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

ime_group=
bus_pid=
cleanup() {
  xs_app_kill
  [ -z "$ime_group" ] || kill -TERM -- "-$ime_group" 2>/dev/null || true
  [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
  wine_stop
  xs_stop
  if [ "$xs_failed" -eq 0 ]; then rm -rf "$work"; else echo "Screenshots and logs kept in $work"; fi
}
trap cleanup EXIT

[ -x "$replay" ] || xs_fail_now "$replay is missing: build the project first"
xs_need_tools cmake x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-objdump wine wineserver Xvfb openbox \
  xdotool wmctrl numlockx xwininfo xprop python3 "$XS_CONVERT" /usr/bin/compare "$XS_IMPORT" || xs_fail_now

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

xs_check "gaikaku.exe is at most 300 KB" size_fits
xs_check "gaikaku.exe imports system DLLs only" imports_system_dlls_only
# Functions of newer Windows are looked up at run time: imported, they would stop the program
# from starting on Windows 10 before 1607 ("entry point not found").
no_newer_imports() {
  local found
  found=$(x86_64-w64-mingw32-objdump -p "$program" |
    grep -owE 'AdjustWindowRectExForDpi|GetDpiForWindow|GetPointerType|GetPointerInfo' | sort -u)
  [ -z "$found" ] || { echo "  imports" $found; return 1; }
}

xs_check "gaikaku.exe is byte for byte the same when built again in another folder" reproducible
xs_check "gaikaku.exe imports no function of Windows 10 1607 or 8 (looked up at run time)" no_newer_imports

# ---- the program under wine ----

start_program() {  # [EXE [ARGUMENT...]]: starts the program (the built one) and waits for its menu
  [ $# -gt 0 ] || set -- "$program"
  xs_app_start "$@"
}

# A console program's output under wine ends its lines with CR LF.
window_check() { wine "$check_tool" "$1" >"$work/check.txt" 2>&1 && tr -d '\r' <"$work/check.txt"; }

echo "== wine on Xvfb"
wine_began=$SECONDS
xs_start "${screen_w}x${screen_h}" || xs_fail_now "no X session"
wine_start || xs_fail_now "wine did not set up its prefix"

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
  xs_icon 32 "$work/icon-x.png" || return 1
  [ "$(/usr/bin/compare -metric AE "$work/icon-32.png" "$work/icon-x.png" null: 2>&1)" = 0 ]
}
numlock_on_keypad() {  # keypad 6 and 8 move vertex B
  xs_numlock on && xs_press KP_Right 6 && xs_press KP_Up 8 && xs_numlock_is on
}
numlock_off_keypad() {  # the same keys give digits, not cursor keys, with NumLock off
  xs_numlock off && xs_press KP_Left 4 && xs_press KP_Down 2 && xs_press KP_Down 2 && xs_numlock_is off
}
cursor_keys() { xs_press Right '{right}' && xs_press Up '{up}' && xs_press Left '{left}' && xs_press Down '{down}'; }
# Gathering: every key with or without a character takes one step, modifier keys none; a tap of
# Alt or F10 must not open the window menu (which would take the next key).
gathering_keys() {
  xs_press KP_End 1 || return 1  # keypad 1 with NumLock off ends editing
  local key
  for key in a Shift_L z Control_L space Alt_L minus Num_Lock period Return Escape Shift_R \
    F1 Home Tab BackSpace F10 Insert Delete Control_R KP_Home KP_Begin slash q; do
    case $key in
      Shift_* | Control_* | Alt_* | Num_Lock) xs_press "$key" '' || return 1 ;;
      *) xs_press "$key" x || return 1 ;;  # replay: any key is one step
    esac
  done
}
end_prompt_one_exits() { timeout 5 xdotool key 1 && xs_app_wait_exit 0; }

echo "== menu, lesson and keys"
xs_check "menu shows at 2x (1280x800 on a 1440x960 screen), exact colours" menu_shows
xs_check "window title is 多角形の外角の和" title_is_japanese
xs_check "the window shows the program's own icon" icon_shown
xs_check "the window is per-monitor DPI aware (manifest)" dpi_aware
# 0x1 press-and-hold, 0x8 and 0x10 pen feedback, 0x10000 flicks, 0x80000 smooth scrolling,
# 0x100000 flick keys: all off.
xs_check "press-and-hold, flicks and pen feedback are off for the window" \
  test "$(window_check tablet)" = 0x190019
xs_skip "a finger or pen drag: wine has no touch or pen input (no WM_POINTER from X); the reading is tested natively"
xs_check "main-row 2 starts the quadrilateral lesson" xs_press 2 2
xs_check "keypad 6 and 8 with NumLock on move vertex B" numlock_on_keypad
xs_check "keypad 4 and 2 with NumLock off move vertex B" numlock_off_keypad
xs_check "cursor keys move vertex D" cursor_keys
xs_check "keypad 1 ends editing; 19 keys gather, modifiers count as none, Alt and F10 open no menu" \
  gathering_keys
xs_check "\"1\" at the end prompt ends the program with status 0" end_prompt_one_exits
xs_app_kill

# ---- the window: sizes, fullscreen ----

into_gathering() {  # quadrilateral, one move, three gathering steps
  start_program && xs_press 2 2 && xs_press Right '{right}' && xs_press 1 1 &&
    xs_press a x && xs_press b x && xs_press c x
}
resize_sharp() {  # 1000x700: sharp scaling to 1000x625; the next key takes exactly one step
  xs_resize 1000x700 && xs_expect_picture "$xs_script" && xs_press d x
}
no_smaller_than_picture() {  # Windows itself keeps the client area at 640x400 at least
  local size
  size=$(window_check shrink) || return 1
  [ "$size" = 640x400 ] || { echo "  asked for 300x200, got $size"; return 1; }
  xs_wait_size 640x400 && xs_expect_picture "$xs_script" && xs_press e x
}
back_to_2x() { xs_resize 1280x800 && xs_expect_picture "$xs_script"; }
# Keys of the computer (sound, media, the application-menu key, Print Screen, Pause, and the input
# method's 変換, 無変換, 半角/全角, カタカナ/ひらがな) take no gathering step; the next key takes one.
computer_keys_no_step() {
  local key
  for key in XF86AudioMute XF86AudioLowerVolume XF86AudioRaiseVolume XF86AudioPlay XF86AudioNext \
    Menu Print Pause Henkan Muhenkan Zenkaku_Hankaku Hiragana_Katakana; do
    xs_press "$key" '' || { echo "  $key"; return 1; }
  done
  xs_press g x
}
toggle_fullscreen() {  # KEY: on (the whole screen, picture sharp), off again, and it is no key
  timeout 5 xdotool key "$1" && xs_wait_size ${screen_w}x${screen_h} && xs_expect_picture "$xs_script" &&
    timeout 5 xdotool key "$1" && xs_wait_size 1280x800 && xs_expect_picture "$xs_script" &&
    xs_press f x
}

starts_fullscreen() {  # for a projector: --fullscreen, and F11 back to the window
  start_program "$program" --fullscreen && xs_wait_size ${screen_w}x${screen_h} &&
    timeout 5 xdotool key F11 && xs_wait_size 1280x800 && xs_expect_picture "" && xs_press 1 1
}

# Too large for the screen when it changes (as when a projector is plugged in): the rule's size.
refit_on_display_change() {
  xs_resize 1600x1100 || return 1
  window_check display >/dev/null && xs_wait_size 1280x800 && xs_expect_picture "$xs_script" &&
    xs_press h x
}

echo "== the window while gathering"
xs_check "reach the gathering phase" into_gathering
xs_check "resize to 1000x700: sharp picture, next key takes one step" resize_sharp
xs_check "the window cannot be made smaller than 640x400" no_smaller_than_picture
xs_check "resize back to 1280x800: 2x exactly" back_to_2x
xs_check "keys of the computer (volume, media, menu, Print, Pause, input method) take no step" \
  computer_keys_no_step
xs_check "a display change with the window larger than the screen refits it at 2x" refit_on_display_change
xs_skip "a real change of the screen's mode: this Xvfb offers xrandr its start mode only (no --newmode/--addmode)"
xs_check "F11 toggles borderless fullscreen on and off, is no key, nothing lost" toggle_fullscreen F11
xs_check "Alt+Enter toggles fullscreen on and off, is no key, nothing lost" toggle_fullscreen alt+Return
xs_app_kill
xs_check "gaikaku.exe --fullscreen starts fullscreen; F11 gives the window at 2x" starts_fullscreen
xs_app_kill

# ---- the mouse, held keys ----

drag_vertex() {  # slot A (the cursor keys' vertex) 65 right and 35 up: 6 steps right, 3 up
  local ax ay
  start_program && xs_press 2 2 || return 1
  ax=$(xs_state "$xs_script" AX) ay=$(xs_state "$xs_script" AY)
  xs_drag_picture "$ax" "$ay" "$((ax + 65))" "$((ay - 35))" 10 || return 1
  xs_script+='{right}{right}{right}{right}{right}{right}{up}{up}{up}'
  xs_expect_picture "$xs_script"
}
flick_finishes() {  # two far moves and the button up at once: the vertex still goes all the way
  local ax ay
  ax=$(xs_state "$xs_script" AX) ay=$(xs_state "$xs_script" AY)
  xs_drag_picture "$ax" "$ay" "$((ax - 45))" "$((ay + 25))" 2 || return 1
  xs_script+='{left}{left}{left}{left}{down}{down}'
  xs_expect_picture "$xs_script"
}
drag_off_top_stops_inside() {  # led far above the picture, the vertex stops at the last step inside
  local ax ay
  ax=$(xs_state "$xs_script" AX) ay=$(xs_state "$xs_script" AY)
  xs_drag_picture "$ax" "$ay" "$ax" -60 10 || return 1
  xs_script+=$(printf '{up}%.0s' $(seq $((ay / 10))))
  xs_expect_picture "$xs_script" && xs_press Down '{down}'
}
drag_elsewhere_does_nothing() {  # far from both vertices, then a key still takes one step
  xs_drag_picture 20 350 170 200 6 && sleep 0.3 && xs_expect_picture "$xs_script" && xs_press Left '{left}'
}
held_right_repeats() {  # held for 1.5 s, the vertex moves many times (X repeats at 25 Hz)
  local n step='{right}' scripts=()
  xs_hold Right 1.5 || return 1
  sleep 0.3
  # About 22 presses: the first, then 25 a second after a delay of 660 ms. Nearest first.
  for n in $(seq 2 60 | awk '{ print ($1 > 22 ? $1 - 22 : 22 - $1), $1 }' | sort -n | cut -d' ' -f2); do
    scripts+=("$xs_script$(printf "$step%.0s" $(seq "$n"))")
  done
  xs_shows_one_of "${scripts[@]}" || { echo "  the picture is not that of 2 to 60 steps right"; return 1; }
  echo "  $(((${#xs_shown} - ${#xs_script}) / ${#step})) steps"
  xs_script=$xs_shown
}
held_one_acts_once() {  # "1" held for 2 s at the end of editing: only the first gathering screen
  xs_hold 1 2 || return 1
  xs_script+=1
  sleep 0.3
  xs_expect_picture "$xs_script" && xs_press space x
}

echo "== the mouse and held keys"
xs_check "a mouse drag of the cursor-key vertex gives the picture of the equivalent keys" drag_vertex
xs_check "a flick released early finishes the steps it owes" flick_finishes
xs_check "a drag far above the picture stops the vertex at its last step inside" drag_off_top_stops_inside
xs_check "a drag away from the vertices changes nothing" drag_elsewhere_does_nothing
xs_check "a held cursor key repeats" held_right_repeats
xs_check "a held \"1\" acts once" held_one_acts_once
xs_app_kill

# ---- Ctrl+S ----

saved_pictures() { find "$HOME" "$prefix/drive_c/users" -name 'gaikaku-*.png' 2>/dev/null | sort -u; }
save_picture() {
  local before after file title
  start_program && xs_press 3 3 && xs_press Up '{up}' || return 1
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
  xs_file_shows "$file" "$xs_script" 2 || return 1
  # It was no key: the picture is unchanged and the next key takes one step.
  xs_expect_picture "$xs_script" && xs_press Up '{up}'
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
xs_check "Ctrl+S saves the picture (2x PNG, exact) into Pictures, says where in the title, is no key" \
  save_picture
xs_check "Ctrl+S twice at once: a second file, nothing overwritten" save_twice
xs_check "the plain title comes back after a few seconds" title_comes_back
xs_app_kill

# ---- closing ----

close_at() {  # KEYS...: pairs of xdotool key and script, then the window is closed
  start_program || return 1
  while [ $# -gt 0 ]; do
    xs_press "$1" "$2" || return 1
    shift 2
  done
  xs_close && xs_app_wait_exit 0
}

echo "== closing the window"
xs_check "close at the menu ends with status 0" close_at
xs_check "close while editing ends with status 0" close_at 3 3 Left '{left}'
xs_check "close while gathering ends with status 0" close_at 4 4 1 1 a x
xs_check "close at the end prompt ends with status 0" close_at 1 1 1 1 1 1
xs_app_kill

# ---- copied anywhere ----

from_japanese_folder() {  # a copy in a folder with a Japanese name runs and leaves nothing beside it
  local folder="$work/授業の教材 (数学)"
  mkdir -p "$folder" && cp "$program" "$folder/gaikaku.exe" || return 1
  start_program "$folder/gaikaku.exe" && xs_press 1 1 && xs_press 1 1 && xs_press 1 1 || return 1
  timeout 5 xdotool key 1 && xs_app_wait_exit 0 || return 1
  [ "$(ls -A "$folder")" = gaikaku.exe ] || { echo "  the folder now holds: $(ls -A "$folder")"; return 1; }
}

echo "== copied anywhere"
xs_check "a copy in a folder with a Japanese name starts, runs and ends with status 0" from_japanese_folder
xs_app_kill

# ---- a Japanese input method on ----

# ibus-anthy in hiragana mode, reached through X's input method (XIM), which is how wine's X
# driver takes keys. Its own session bus and settings (in the test's HOME).
ime_start() {
  GSETTINGS_BACKEND=keyfile /usr/bin/python3 -c "from gi.repository import Gio
s = Gio.Settings.new('org.freedesktop.ibus.engine.anthy.common')
s.set_int('input-mode', 0)  # hiragana
Gio.Settings.sync()" || return 1
  local bus
  bus=$(timeout 10 dbus-launch --sh-syntax) || return 1
  eval "$bus"
  bus_pid=$DBUS_SESSION_BUS_PID
  # The engine is a Python program of Debian's python3.
  PATH=/usr/bin:/bin GSETTINGS_BACKEND=keyfile setsid ibus-daemon --xim --panel=disable \
    --emoji-extension=disable --cache=refresh >"$work/ibus.log" 2>&1 &
  ime_group=$!
  for _ in $(seq 100); do
    timeout 5 ibus engine anthy >/dev/null 2>&1 || true
    [ "$(timeout 5 ibus engine 2>/dev/null)" = anthy ] && return 0
    sleep 0.1
  done
  echo "  ibus-anthy did not start"
  return 1
}
keys_with_ime() {  # main-row, cursor and keypad keys act as with the input method off
  xs_press 2 2 && xs_press Right '{right}' && xs_press KP_Right 6 && xs_press 1 1
}

echo "== a Japanese input method on"
if ! command -v ibus-daemon >/dev/null || ! command -v dbus-launch >/dev/null ||
  [ ! -f /usr/share/ibus/component/anthy.xml ]; then
  xs_skip "keys with ibus-anthy on: not installed (packages ibus ibus-anthy dbus-x11)"
elif ime_start; then
  export XMODIFIERS=@im=ibus
  xs_check "gaikaku.exe starts with ibus-anthy on" start_program
  if timeout 5 xdotool key 2 && xs_expect_picture 2 >/dev/null; then
    xs_script=2
    xs_check "with ibus-anthy on in hiragana mode, main-row, cursor and keypad keys reach the program" \
      keys_with_ime
  else
    # Measured: not one key arrives, with the input method off for the thread and the window.
    xs_skip "keys with ibus-anthy on: wine's X driver hands every key to X's input method (XIM) \
before the program, which cannot turn that off; in hiragana mode no key reaches it"
  fi
  unset XMODIFIERS
  xs_app_kill
else
  xs_skip "keys with ibus-anthy on: ibus did not start ($work/ibus.log)"
fi

echo "wine tests took $((SECONDS - wine_began)) s"
xs_summary
