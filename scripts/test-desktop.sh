#!/usr/bin/env bash
# Runs the desktop program in a real X window (Xvfb and openbox) and types at it with xdotool.
#
# Usage: scripts/test-desktop.sh [BUILD_DIR]     (default: build)
# The project must already be built in BUILD_DIR, and the packages of
# `scripts/install-deps.sh test` installed. Every picture the window shows is compared, pixel
# for pixel, with what gaikaku-replay draws for the same keys, scaled up by the window's whole-
# number scale and framed in black bars. Prints PASS or FAIL per check and a closing count;
# exits non-zero when any check fails. On failure the screenshots stay in the work folder.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
program=$build/desktop/gaikaku
replay=$build/gaikaku-replay
# ImageMagick's own tools by their full path: another `convert` may come first on PATH.
convert=/usr/bin/convert
compare=/usr/bin/compare
import=/usr/bin/import
readonly screen_w=1600 screen_h=1200

for f in "$program" "$replay"; do
  [ -x "$f" ] || { echo "FAIL: $f is missing: build the project first"; echo "0 passed, 1 failed"; exit 1; }
done
for tool in cmake Xvfb openbox xdotool wmctrl numlockx xwininfo "$convert" "$compare" "$import"; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; echo "0 passed, 1 failed"; exit 1; }
done

work=$(mktemp -d /tmp/gaikaku-desktop.XXXXXX)
passed=0
failed=0
xvfb_pid=
wm_pid=
app_pid=
wid=
script=
ime_group=
bus_pid=

cleanup() {
  local pid
  [ -z "$ime_group" ] || kill -TERM -- "-$ime_group" 2>/dev/null || true
  [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
  for pid in $app_pid $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  for pid in $app_pid $wm_pid $xvfb_pid; do wait "$pid" 2>/dev/null || true; done
  if [ "$failed" -eq 0 ]; then rm -rf "$work"; else echo "Screenshots and logs kept in $work"; fi
}
trap cleanup EXIT

# The program should not find a session bus or a Wayland display from the caller's desktop.
export DBUS_SESSION_BUS_ADDRESS=disabled:
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11

# ---- the X server and the window manager ----

# A 24-bit screen: at 8 bits SDL finds no renderer, at 16 colours are quantised.
Xvfb -displayfd 3 -screen 0 ${screen_w}x${screen_h}x24 -nolisten tcp 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
DISPLAY=:$(cat "$work/display")
export DISPLAY

# openbox with its stock configuration, not the caller's.
XDG_CONFIG_HOME=$work/config openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do timeout 2 wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
timeout 2 wmctrl -m >/dev/null 2>&1 || { echo "FAIL: openbox did not start"; cat "$work/openbox.log"; exit 1; }

# ---- helpers ----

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

alive() {  # the program runs (a finished child stays as a zombie until it is waited for)
  local state
  [ -n "$app_pid" ] && [ -r "/proc/$app_pid/stat" ] || return 1
  read -r _ _ state _ <"/proc/$app_pid/stat" || return 1
  [ "$state" != Z ]
}

find_window() {  # the program's visible top-level window, as drawn into since the renderer exists
  wid=$(timeout 5 xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | tail -n 1) || wid=
  [ -n "$wid" ]
}

reference() {  # KEYS -> path of gaikaku-replay's picture for these keys
  local name
  name=$work/ref-$(printf '%s' "$1" | md5sum | cut -c1-16).png
  [ -f "$name" ] || "$replay" --keys "$1" --png "$name" || return 1
  echo "$name"
}

shots=0
# Waits (5 s at most) until the window shows what replay shows after KEYS, at the window's
# whole-number scale with black bars around it.
expect_picture() {  # KEYS
  local ref shot expected=none w h s ox oy ae=none
  ref=$(reference "$1") || return 1
  shots=$((shots + 1))
  shot=$work/shot-$shots.png
  for _ in $(seq 50); do
    alive || { echo "  the program is no longer running"; return 1; }
    if [ -n "$wid" ] && timeout 5 "$import" -window "$wid" "$shot" 2>/dev/null; then
      read -r w h < <("$convert" "$shot" -format '%w %h\n' info:)
      s=$((w / 640 < h / 400 ? w / 640 : h / 400))
      [ "$s" -ge 1 ] || s=1
      ox=$(((w - 640 * s) / 2))
      oy=$(((h - 400 * s) / 2))
      expected=$work/expected-$shots.png
      "$convert" "$ref" -sample "$((s * 100))%" -background black -extent "${w}x${h}-${ox}-${oy}" \
        "$expected"
      ae=$("$compare" -metric AE "$shot" "$expected" null: 2>&1) || true
      [ "$ae" = 0 ] && return 0
    else
      find_window || true
    fi
    sleep 0.1
  done
  local keys=$1
  [ ${#keys} -le 60 ] || keys="${keys:0:60}..."
  echo "  window ($shot) differs from replay --keys '$keys' ($expected) in $ae pixels"
  return 1
}

press() {  # XDOTOOL_KEY SCRIPT: types one key and waits for the picture of the keys so far
  script+=$2
  timeout 5 xdotool key "$1" || return 1
  expect_picture "$script"
}

start_program() {  # starts the program and waits for its menu
  script=
  wid=
  "$program" >"$work/program.log" 2>&1 &
  app_pid=$!
  for _ in $(seq 100); do find_window && break; alive || break; sleep 0.1; done
  [ -n "$wid" ] || { echo "  no window appeared"; return 1; }
  expect_picture "" || return 1
  timeout 5 xdotool windowfocus --sync "$wid"
}

wait_exit() {  # waits (5 s at most) for the program to end with status 0
  local status=0
  for _ in $(seq 50); do alive || break; sleep 0.1; done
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

window_size() { xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }

wait_size() {  # waits (5 s at most) until the window has the size WxH, or any other size than !WxH
  local want=$1 now
  for _ in $(seq 50); do
    now=$(window_size)
    if [ "${want#!}" != "$want" ]; then [ "$now" != "${want#!}" ] && return 0
    elif [ "$now" = "$want" ]; then return 0
    fi
    sleep 0.1
  done
  echo "  window is $now, expected $want"
  return 1
}

close_window() { timeout 5 wmctrl -i -c "$wid"; }  # as the title bar's close button does

numlock() {  # on|off: sets NumLock and makes sure it took
  numlockx "$1" && [ "$(numlockx status)" = "Numlock is $1" ]
}

# ---- cmake --install ----

install_puts_files() {
  local prefix=$work/prefix f size
  cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { sed 's/^/  | /' "$work/install.log"; return 1; }
  [ -x "$prefix/bin/gaikaku" ] || { echo "  no bin/gaikaku"; return 1; }
  f=$prefix/share/applications/gaikaku.desktop
  [ -f "$f" ] || { echo "  no share/applications/gaikaku.desktop"; return 1; }
  grep -qx 'Name\[ja\]=多角形の外角の和' "$f" && grep -qx 'Exec=gaikaku' "$f" && grep -qx 'Icon=gaikaku' "$f" ||
    { echo "  desktop entry lacks Name[ja], Exec or Icon"; return 1; }
  if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$f" || return 1; fi
  for size in 48 64 128 256; do
    f=$prefix/share/icons/hicolor/${size}x${size}/apps/gaikaku.png
    [ "$(/usr/bin/identify -format '%wx%h' "$f" 2>/dev/null)" = "${size}x${size}" ] ||
      { echo "  no ${size}x${size} icon"; return 1; }
  done
}

echo "== install"
check "cmake --install puts the program, its desktop entry and icons in place" install_puts_files

# ---- the menu, a lesson, the keys, the end ----

menu_shows() {
  start_program || return 1
  [ "$(window_size)" = 1280x800 ] || { echo "  window is $(window_size), expected 1280x800"; return 1; }
}
title_is_japanese() { [ "$(xdotool getwindowname "$wid")" = "多角形の外角の和" ]; }
numlock_on_keypad() {  # keypad 6 and 8 move vertex D
  numlock on && press KP_Right 6 && press KP_Up 8 && [ "$(numlockx status)" = "Numlock is on" ]
}
numlock_off_keypad() {  # the same keys give digits, not cursor keys, with NumLock off
  numlock off && press KP_Left 4 && press KP_Down 2 && press KP_Down 2 &&
    [ "$(numlockx status)" = "Numlock is off" ]
}
cursor_keys() { press Right '{right}' && press Up '{up}' && press Left '{left}' && press Down '{down}'; }
# Gathering: every key with or without a character takes one step, modifier keys none.
gathering_keys() {
  press KP_End 1 || return 1  # keypad 1 with NumLock off ends editing
  local key
  for key in a Shift_L z Control_L space Alt_L minus Num_Lock period Return Escape Shift_R \
    F1 Home Tab BackSpace Insert Delete Control_R KP_Home KP_Begin slash q; do
    case $key in
      Shift_* | Control_* | Alt_* | Num_Lock) press "$key" '' || return 1 ;;
      *) press "$key" x || return 1 ;;  # replay: any key is one step
    esac
  done
}
end_prompt_one_exits() { timeout 5 xdotool key 1 && wait_exit; }

echo "== menu, lesson and keys"
check "menu shows at scale 2 (1280x800 on a 1600x1200 screen), crisp, exact colours" menu_shows
check "window title is 多角形の外角の和" title_is_japanese
check "main-row 2 starts the quadrilateral lesson" press 2 2
check "keypad 6 and 8 with NumLock on move vertex D" numlock_on_keypad
check "keypad 4 and 2 with NumLock off move vertex D" numlock_off_keypad
check "cursor keys move vertex A" cursor_keys
check "keypad 1 ends editing; 17 keys gather the angles, modifier keys count as none" gathering_keys
check "\"1\" at the end prompt ends the program with status 0" end_prompt_one_exits
stop_program

# ---- window faults in the middle of a lesson ----

into_gathering() {  # quadrilateral, one move, three gathering steps
  start_program && press 2 2 && press Right '{right}' && press 1 1 &&
    press a x && press b x && press c x
}
resize_small() {  # 1x with bars; the next key takes exactly one step
  timeout 5 xdotool windowsize "$wid" 1000 700 && wait_size 1000x700 && expect_picture "$script" &&
    press d x
}
resize_large() {
  timeout 5 xdotool windowsize "$wid" 1500 1100 && wait_size 1500x1100 && expect_picture "$script" &&
    press e x
}
minimise_restore() {
  timeout 5 xdotool windowminimize --sync "$wid" || return 1
  xwininfo -id "$wid" | grep -q 'Map State: IsUnMapped' || { echo "  not minimised"; return 1; }
  timeout 5 wmctrl -i -a "$wid" && expect_picture "$script" &&
    timeout 5 xdotool windowfocus --sync "$wid" && press f x
}
toggle_fullscreen() {  # KEY: on, picture whole, off again, and the key itself is no key
  timeout 5 xdotool key "$1" && wait_size ${screen_w}x${screen_h} && expect_picture "$script" &&
    timeout 5 xdotool key "$1" && wait_size "!${screen_w}x${screen_h}" && expect_picture "$script" &&
    press g x
}
sigterm_exits() { kill -TERM "$app_pid" && wait_exit; }

echo "== window faults while gathering"
check "reach the gathering phase" into_gathering
check "resize to 1000x700: picture whole at 1x, next key takes one step" resize_small
check "resize to 1500x1100: picture whole at 2x, next key takes one step" resize_large
check "minimise and restore: picture whole, next key takes one step" minimise_restore
check "F11 toggles fullscreen on and off, is no key, nothing lost" toggle_fullscreen F11
check "Alt+Enter toggles fullscreen on and off, is no key, nothing lost" toggle_fullscreen alt+Return
check "SIGTERM ends the program with status 0" sigterm_exits
stop_program

# ---- a burst of keys during a redraw ----

# The program is stopped while a thousand keys are typed, so that all of them are waiting when
# it reads the first: it redraws for that one and discards the rest.
#
# The X server writes each event to the program's socket separately, and the socket holds only
# a few hundred such small writes (about 280 with the usual 208 KiB buffer); the server keeps the
# rest and hands it over in one piece when the program starts reading. Were the keys to straddle
# that boundary, the program could read the first of them before the rest has come, and the rest
# would count as keys typed later. So the burst opens with taps of Shift, which the program
# ignores, enough to fill the socket several times over: every real key then comes in the one
# piece the server writes after the program resumes.
burst_keys=()
burst_script=
make_burst() {
  local names=(Right Left Up Down 6 4 8 2 1 9 a space)
  local notes=('{right}' '{left}' '{up}' '{down}' 6 4 8 2 1 9 a ' ')
  local i k
  burst_keys=()
  for ((i = 0; i < 600; i++)); do burst_keys+=(Shift_L); done
  burst_keys+=(Right)
  burst_script='{right}'
  RANDOM=7
  for ((i = 1; i < 1000; i++)); do
    k=$((RANDOM % ${#names[@]}))
    burst_keys+=("${names[$k]}")
    burst_script+=${notes[$k]}
  done
}
type_burst() {  # types the burst at the stopped program, then [closes the window], then resumes it
  kill -STOP "$app_pid" || return 1
  timeout 30 xdotool key --delay 0 "${burst_keys[@]}" || { kill -CONT "$app_pid"; return 1; }
  [ "${1:-}" = close ] && { close_window || { kill -CONT "$app_pid"; return 1; }; }
  sleep 0.5  # let the X server take every event in
  kill -CONT "$app_pid"
}
burst_in_editing() {
  make_burst
  type_burst || return 1
  # Only the first key counts: the same as replay's script with the burst as one group, and
  # the same as the first key alone.
  expect_picture "2($burst_script)" && expect_picture "2{right}" || return 1
  script="2{right}"
  press 6 6
}
close_behind_burst() { type_burst close && wait_exit; }

echo "== a burst of a thousand keys"
check "reach the editing phase" eval 'start_program && press 2 2'
check "1000 keys typed during a redraw: only the first counts, the next key works" burst_in_editing
check "window closed behind a burst (seen while collecting keys) ends with status 0" close_behind_burst
stop_program

# ---- closing the window ----

close_at() {  # KEYS...: pairs of xdotool key and script, then the window is closed
  start_program || return 1
  while [ $# -gt 0 ]; do
    press "$1" "$2" || return 1
    shift 2
  done
  close_window && wait_exit
}

echo "== closing the window"
check "close at the menu ends with status 0" close_at
check "close while editing ends with status 0" close_at 3 3 Left '{left}'
check "close while gathering ends with status 0" close_at 4 4 1 1 a x
check "close at the end prompt ends with status 0" close_at 1 1 1 1 1 1
stop_program

# ---- a Japanese input method ----

# With text input on, ibus-anthy in hiragana mode takes digits, letters and cursor keys for its
# composition; the program must get them as keys all the same. Runs where ibus-anthy is
# installed, with its own session bus, settings and caches.
skipped=0
ime_ready() {
  local home=$work/ime
  mkdir -p "$home"
  export HOME=$home XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache GSETTINGS_BACKEND=keyfile
  export PATH=/usr/bin:/bin  # the engine is a Python program of Debian's python3
  /usr/bin/python3 -c "from gi.repository import Gio
s = Gio.Settings.new('org.freedesktop.ibus.engine.anthy.common')
s.set_int('input-mode', 0)  # hiragana
Gio.Settings.sync()" || return 1
  local bus
  bus=$(timeout 10 dbus-launch --sh-syntax) || return 1
  eval "$bus"
  bus_pid=$DBUS_SESSION_BUS_PID
  export XMODIFIERS=@im=ibus
  setsid ibus-daemon --panel=disable --emoji-extension=disable --cache=refresh \
    >"$work/ibus.log" 2>&1 &
  ime_group=$!
  for _ in $(seq 100); do
    # `ibus engine NAME` may report failure even when it has switched: ask which one is on.
    timeout 5 ibus engine anthy >/dev/null 2>&1 || true
    [ "$(timeout 5 ibus engine 2>/dev/null)" = anthy ] && return 0
    sleep 0.1
  done
  echo "  ibus-anthy did not start"
  return 1
}
keys_pass_the_input_method() {
  start_program || return 1
  [ "$(timeout 5 ibus engine)" = anthy ] || { echo "  anthy is not the active engine"; return 1; }
  # In editing a letter is an unbound key (the figure goes until the next move); taken for a
  # composition instead, it would also take the cursor key after it.
  press 2 2 && press a a && press Right '{right}' && press KP_Right 6 && press 1 1 && press k x
}

echo "== a Japanese input method"
if command -v ibus-daemon >/dev/null && command -v dbus-launch >/dev/null &&
  [ -f /usr/share/ibus/component/anthy.xml ]; then
  check "start ibus-anthy in hiragana mode" ime_ready
  check "with ibus-anthy on, digits, letters, cursor and keypad keys reach the program" \
    keys_pass_the_input_method
  stop_program
else
  echo "SKIP: ibus-anthy is not installed (packages ibus ibus-anthy dbus-x11)"
  skipped=1
fi

if [ "$skipped" -eq 0 ]; then
  echo "$passed passed, $failed failed"
else
  echo "$passed passed, $failed failed, $skipped skipped"
fi
[ "$failed" -eq 0 ]
