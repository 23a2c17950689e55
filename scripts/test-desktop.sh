#!/usr/bin/env bash
# Runs the desktop program in real X windows (Xvfb and openbox, scripts/lib/xsession.sh) and
# types and drags at it with xdotool.
#
# Usage: scripts/test-desktop.sh [BUILD_DIR]     (default: build)
# The project must already be built in BUILD_DIR, and the packages of
# `scripts/install-deps.sh test` installed. Every picture the window shows is compared with what
# gaikaku-replay draws for the same keys, at the window's fit (scripts/lib/picture_check.py:
# every device pixel exact at a whole-number scale; at sharp scale 99 % of the picture pixels'
# centres exact, none wrong away from an edge). Prints PASS or FAIL per check and a closing
# count; exits non-zero when any check fails. On failure the screenshots stay in the work folder.
# The input-method checks (scripts/test-desktop-ime.sh) run at the end, in their own session.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d /tmp/gaikaku-desktop.XXXXXX)
export XS_WORK=$work XS_PROGRAM=$build/desktop/gaikaku XS_REPLAY=$build/gaikaku-replay
# shellcheck source=lib/xsession.sh
source "$root/scripts/lib/xsession.sh"
started=$SECONDS

cleanup() {
  xs_stop
  if [ "$xs_failed" -eq 0 ]; then rm -rf "$work"; else echo "Screenshots and logs kept in $work"; fi
}
trap cleanup EXIT

for f in "$XS_PROGRAM" "$XS_REPLAY"; do
  [ -x "$f" ] || xs_fail_now "$f is missing: build the project first"
done
xs_need_tools Xvfb openbox xdotool wmctrl numlockx xwininfo xprop python3 "$XS_CONVERT" "$XS_IMPORT" || xs_fail_now

# A home of its own: the pictures folder of Ctrl+S, named as a Japanese desktop names it.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$XDG_CONFIG_HOME"
pictures=$HOME/ピクチャ
user_dirs() { printf 'XDG_PICTURES_DIR="%s"\n' "$1" >"$XDG_CONFIG_HOME/user-dirs.dirs"; }
user_dirs '$HOME/ピクチャ'
export SDL_VIDEODRIVER=x11

readonly screen=1600x1200
fit_of_last() { sed 's/: .*//' "$work/last-check"; }  # the picture's place, from the last check

# ---- the command line, and no display ----

echo "== command line"
run_captured() {  # ARGS...: runs the program with a 5 s limit; status in $status, output in files
  status=0
  timeout 5 "$XS_PROGRAM" "$@" >"$work/out.txt" 2>"$work/err.txt" || status=$?
}
help_exits_0() {
  run_captured --help
  [ "$status" -eq 0 ] && head -n 1 "$work/out.txt" | grep -qx 'Usage: gaikaku \[--fullscreen\] \[--keys SCRIPT\]' &&
    grep -q -- --version "$work/out.txt" && [ ! -s "$work/err.txt" ] ||
    { echo "  status $status"; cat "$work/out.txt" "$work/err.txt"; return 1; }
}
version_exits_0() {
  run_captured --version
  [ "$status" -eq 0 ] && grep -qx 'gaikaku [0-9][0-9.]*' "$work/out.txt" && [ ! -s "$work/err.txt" ] ||
    { echo "  status $status"; cat "$work/out.txt" "$work/err.txt"; return 1; }
}
unknown_exits_2() {
  run_captured --full-screen
  [ "$status" -eq 2 ] && grep -q "unknown argument '--full-screen'" "$work/err.txt" &&
    grep -q '^Usage: gaikaku' "$work/err.txt" && [ ! -s "$work/out.txt" ] ||
    { echo "  status $status"; cat "$work/out.txt" "$work/err.txt"; return 1; }
}
# With no display SDL would pick its invisible "offscreen" driver and wait for ever.
no_display_exits_1() {
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 5 "$XS_PROGRAM" \
    >"$work/out.txt" 2>"$work/err.txt" || status=$?
  [ "$status" -eq 1 ] && grep -q 'no display' "$work/err.txt" ||
    { echo "  status $status"; cat "$work/out.txt" "$work/err.txt"; return 1; }
}
requested_driver_is_obeyed() {  # SDL_VIDEODRIVER=offscreen on purpose: runs, ends on SIGTERM
  env -u DISPLAY SDL_VIDEODRIVER=offscreen "$XS_PROGRAM" >"$work/program.log" 2>&1 &
  xs_app_pid=$!
  sleep 1
  xs_alive || { echo "  it did not keep running"; cat "$work/program.log"; xs_app_wait_exit; return 1; }
  kill -TERM "$xs_app_pid" && xs_app_wait_exit 0
}
xs_check "--help prints the usage on stdout and exits 0" help_exits_0
xs_check "--version prints the version and exits 0" version_exits_0
xs_check "an unknown argument prints the usage on stderr and exits 2" unknown_exits_2
xs_check "with no display it says so on stderr and exits 1" no_display_exits_1
xs_check "SDL_VIDEODRIVER=offscreen, set on purpose, is obeyed" requested_driver_is_obeyed
xs_app_kill

xs_start $screen || xs_fail_now "no X session"

# ---- the window ----

menu_shows() {
  xs_app_start || return 1
  # 90 % of 1600 x 1200 is 1440 x 1080: the rule's largest picture there is 1440 x 900.
  [ "$(xs_window_size)" = 1440x900 ] || { echo "  window is $(xs_window_size), expected 1440x900"; return 1; }
  echo "  $(cat "$work/last-check")"
}
title_is_japanese() { [ "$(xs_title)" = "多角形の外角の和" ]; }
# A property's text is read whole before it is matched: a grep or head that stops reading early
# would end xprop with SIGPIPE, and under pipefail fail the check however the window is.
minimum_size_hint() {
  local hints
  hints=$(xprop -id "$xs_wid" WM_NORMAL_HINTS) || return 1
  [[ $hints == *'program specified minimum size: 640 by 400'* ]] || { echo "$hints"; return 1; }
}
own_icon() {
  local icon
  icon=$(xprop -id "$xs_wid" _NET_WM_ICON) || return 1
  [[ $icon == *'Icon (64 x 64)'* ]] || { sed -n 1,3p <<<"$icon"; return 1; }
}

echo "== the window"
xs_check "opens at 1440x900 on a 1600x1200 screen, sharp, colours exact" menu_shows
xs_check "window title is 多角形の外角の和" title_is_japanese
xs_check "the window manager gets the 640x400 minimum size" minimum_size_hint
xs_check "the window has the program's own icon (_NET_WM_ICON 64x64)" own_icon

# ---- the menu, a lesson, the keys, the end ----

numlock_on_keypad() {  # keypad 6 and 8 move the digit keys' vertex
  xs_numlock on && xs_press KP_Right 6 && xs_press KP_Up 8 && xs_numlock_is on
}
numlock_off_keypad() {  # the same keys give digits, not cursor keys, with NumLock off
  xs_numlock off && xs_press KP_Left 4 && xs_press KP_Down 2 && xs_press KP_Down 2 && xs_numlock_is off
}
cursor_keys() { xs_press Right '{right}' && xs_press Up '{up}' && xs_press Left '{left}' && xs_press Down '{down}'; }
# Gathering: every key with or without a character takes one step, modifier keys none (every
# one of them: both Shifts, Ctrls, Alts and Windows keys, AltGr, Mode, the three locks).
gathering_keys() {
  xs_press KP_End 1 || return 1  # keypad 1 with NumLock off ends editing
  local key
  for key in a Shift_L z Control_L space Alt_L minus Num_Lock period Return Alt_R Escape Shift_R \
    F1 Super_L Home Tab Super_R BackSpace ISO_Level3_Shift Insert Mode_switch Delete Control_R \
    Scroll_Lock KP_Home Caps_Lock KP_Begin Caps_Lock slash Scroll_Lock q; do
    case $key in
      Shift_* | Control_* | Alt_* | Super_* | Num_Lock | ISO_Level3_Shift | Mode_switch | \
        Scroll_Lock | Caps_Lock) xs_press "$key" '' || { echo "  after $key"; return 1; } ;;
      *) xs_press "$key" x || { echo "  after $key"; return 1; } ;;  # replay: any key is one step
    esac
  done
  xs_numlock off
}
end_prompt_one_exits() { timeout 5 xdotool key 1 && xs_app_wait_exit 0; }

echo "== menu, lesson and keys"
xs_check "main-row 2 starts the quadrilateral lesson" xs_press 2 2
xs_check "keypad 6 and 8 with NumLock on move vertex C" numlock_on_keypad
xs_check "keypad 4 and 2 with NumLock off move vertex C" numlock_off_keypad
xs_check "cursor keys move vertex D" cursor_keys
xs_check "keypad 1 ends editing; 20 keys gather the angles, every modifier key counts as none" gathering_keys
xs_check "\"1\" at the end prompt ends the program with status 0" end_prompt_one_exits
xs_app_kill

# ---- held keys ----

held_one_acts_once() {  # X repeats a held key after 660 ms, 25 times a second
  xs_app_start && xs_hold 1 2 && sleep 0.3 && xs_expect_picture 1 && xs_script=1
}
held_right_repeats() {  # some 30 steps in 2 s: the picture of n presses for one n of 10 to 70
  local scripts=() s=1 n step='{right}'
  xs_hold Right 2 && sleep 0.3 || return 1
  for n in $(seq 70); do
    s+=$step
    [ "$n" -lt 10 ] || scripts+=("$s")
  done
  xs_shows_one_of "${scripts[@]}" || return 1
  echo "  the vertex moved $(((${#xs_shown} - 1) / ${#step})) times"
  xs_script=$xs_shown
  timeout 5 xdotool key 1 && xs_expect_picture "${xs_script}1" && xs_script+=1
}
held_one_in_gathering() {  # a held "1" ends the gathering and stops at the end prompt
  xs_hold 1 2 && sleep 0.3 && xs_expect_picture "${xs_script}1" && timeout 5 xdotool key 9 &&
    xs_expect_picture "${xs_script}19"
}

echo "== held keys"
xs_check "\"1\" held for 2 s at the menu gives the triangle's editing screen (one press)" held_one_acts_once
xs_check "→ held for 2 s moves the vertex many times" held_right_repeats
xs_check "\"1\" held for 2 s while gathering stops at the end prompt" held_one_in_gathering
xs_app_kill

# ---- dragging the vertices ----

repeat_key() { local i out=; for ((i = 0; i < $2; i++)); do out+=$1; done; printf '%s' "$out"; }

# The quadrilateral: the cursor keys move slot A (shown as D), the digit keys slot C.
drag_arrow_vertex() {
  local ax ay
  ax=$(xs_state 2 AX) ay=$(xs_state 2 AY)
  # Grabbed 7 pixels off the vertex, moved 45 right and 31 down: 4 steps right, 3 down.
  xs_drag_picture "$((ax + 6))" "$((ay + 4))" "$((ax + 51))" "$((ay + 35))" &&
    xs_script+="$(repeat_key '{right}' 4)$(repeat_key '{down}' 3)" && xs_expect_picture "$xs_script"
}
drag_digit_vertex_off_the_window() {  # 52 left, 18 up, then on below the window and back a bit
  local cx cy
  cx=$(xs_state 2 CX) cy=$(xs_state 2 CY)
  xs_drag_picture "$cx" "$cy" "$((cx - 52))" "$((cy - 18))" 8 &&
    xs_script+="$(repeat_key 4 5)8" && xs_expect_picture "$xs_script" || return 1
  # Down past the window's lower edge (the picture ends at 400): the vertex stops at the last
  # step inside the picture, y = 390, 5 steps down from 340.
  xs_drag_picture "$((cx - 50))" "$((cy - 20))" "$((cx - 50))" "$((cy + 80))" 6 &&
    xs_script+="$(repeat_key 2 5)" && xs_expect_picture "$xs_script"
}
drag_away_does_nothing() {  # from the middle of the picture; then a key shows nothing came of it
  xs_drag_picture 200 250 260 300 && sleep 0.3 && xs_press Left '{left}'
}
drag_in_gathering_does_nothing() {
  local ax ay
  ax=$(xs_state "$xs_script" AX) ay=$(xs_state "$xs_script" AY)
  xs_press 1 1 && xs_drag_picture "$ax" "$ay" "$((ax + 60))" "$((ay + 60))" && sleep 0.3 && xs_press a x
}

echo "== dragging the vertices"
xs_check "reach the quadrilateral's editing" eval 'xs_app_start && xs_press 2 2'
xs_check "a mouse drag of the arrow-key vertex gives the picture of the equivalent keys" drag_arrow_vertex
xs_check "a drag of the digit-key vertex, on off the window, gives the picture of its keys" \
  drag_digit_vertex_off_the_window
xs_check "a drag started away from the vertices changes nothing" drag_away_does_nothing
xs_check "a drag while gathering changes nothing" drag_in_gathering_does_nothing

# ---- Ctrl+S: the picture for a worksheet ----

saved_pictures() { find "$pictures" -maxdepth 1 -name 'gaikaku-*.png' 2>/dev/null | sort; }
wait_title() {  # PATTERN: waits (8 s at most) for a window title matching the grep pattern
  for _ in $(seq 160); do xs_title | grep -q "$1" && return 0; sleep 0.05; done
  echo "  title is '$(xs_title)'"
  return 1
}
ctrl_s_saves() {
  timeout 5 xdotool key ctrl+s || return 1
  wait_title "^画像を保存しました: $pictures/gaikaku-[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]-[0-9]\{6\}\.png$" || return 1
  local file
  file=$(saved_pictures | head -n 1)
  [ -n "$file" ] || { echo "  no file in $pictures"; return 1; }
  [ "$(xs_title)" = "画像を保存しました: $file" ] || { echo "  title names another file than $file"; return 1; }
  # 1280 x 800: the replay tool's picture enlarged twice, every pixel exact.
  xs_file_shows "$file" "$xs_script" 2 || return 1
  # Ctrl+S was no key of the lesson: the next key takes exactly one step.
  xs_press b x
}
ctrl_s_twice_two_files() {
  timeout 5 xdotool key ctrl+s ctrl+s && sleep 0.5 || return 1
  [ "$(saved_pictures | wc -l)" -eq 3 ] || { echo "  files: $(saved_pictures)"; return 1; }
  xs_press c x
}
title_returns() { wait_title '^多角形の外角の和$'; }
ctrl_s_failure_is_told() {  # the folder cannot be made: the title says so, the lesson goes on
  : >"$HOME/a-file"
  user_dirs '$HOME/a-file/pictures'
  timeout 5 xdotool key ctrl+s && wait_title '^画像を保存できませんでした: .*a-file' && xs_press d x
}

echo "== Ctrl+S saves the picture"
xs_check "reach the gathering phase" eval 'xs_press Right "{right}" && xs_press 1 1 && xs_press a x'
xs_check "Ctrl+S writes the picture, 1280x800, into the pictures folder, tells where, is no key" ctrl_s_saves
xs_check "Ctrl+S twice within a second writes two files, replacing none" ctrl_s_twice_two_files
xs_check "the window title returns after a few seconds" title_returns
xs_check "a folder that cannot be made is told in the title, the lesson goes on" ctrl_s_failure_is_told
user_dirs '$HOME/ピクチャ'
xs_app_kill

# ---- the window's size while gathering ----

into_gathering() {  # quadrilateral, one move, three gathering steps
  xs_app_start && xs_press 2 2 && xs_press Right '{right}' && xs_press 1 1 &&
    xs_press a x && xs_press b x && xs_press c x
}
resize_to() {  # WxH KIND [CHECK_OPTIONS]: resized, the picture at the rule's fit; one key, one step
  local size=$1 kind=$2
  shift 2
  xs_resize "$size" && xs_expect_picture "$xs_script" --kind "$kind" "$@" && echo "  $(cat "$work/last-check")" &&
    timeout 5 xdotool key d && xs_script+=x && xs_expect_picture "$xs_script" --kind "$kind" "$@"
}
cannot_shrink() {  # by the window manager's resize (Alt + right button), as a user drags it
  local x y size w h i
  read -r x y < <(xs_window_origin)
  size=$(xs_window_size)
  w=${size%x*} h=${size#*x}
  # Grabbed near the lower right corner, pulled up and left by more than the whole window.
  x=$((x + w - 40)) y=$((y + h - 40))
  timeout 5 xdotool mousemove "$x" "$y" keydown alt mousedown 3 || return 1
  for i in 1 2 3 4 5 6 7 8; do
    timeout 5 xdotool mousemove "$((x > i * w / 7 ? x - i * w / 7 : 0))" \
      "$((y > i * h / 7 ? y - i * h / 7 : 0))" || return 1
    sleep 0.03
  done
  timeout 5 xdotool mouseup 3 keyup alt && sleep 0.3 || return 1
  [ "$(xs_window_size)" = 640x400 ] || { echo "  window is $(xs_window_size)"; return 1; }
  xs_expect_picture "$xs_script" --kind whole && xs_press e x
}
cannot_shrink_by_request() {
  timeout 5 xdotool windowsize "$xs_wid" 400 200 && sleep 0.3 &&
    [ "$(xs_window_size)" = 640x400 ] || { echo "  window is $(xs_window_size)"; return 1; }
}
minimise_restore() {
  timeout 5 xdotool windowminimize --sync "$xs_wid" || return 1
  [[ $(xwininfo -id "$xs_wid") == *'Map State: IsUnMapped'* ]] || { echo "  not minimised"; return 1; }
  timeout 5 wmctrl -i -a "$xs_wid" && xs_expect_picture "$xs_script" && xs_focus && xs_press f x
}
toggle_fullscreen() {  # KEY: on, picture at the screen's fit, off again; the key itself is no key
  timeout 5 xdotool key "$1" && xs_wait_size $screen && xs_expect_picture "$xs_script" &&
    timeout 5 xdotool key "$1" && xs_wait_size "!$screen" && xs_expect_picture "$xs_script" &&
    xs_press g x
}
sigterm_exits() { kill -TERM "$xs_app_pid" && xs_app_wait_exit 0; }

echo "== the window's size while gathering"
xs_check "reach the gathering phase" into_gathering
xs_check "resize to 1280x800: whole-number 2x, every pixel exact; next key one step" resize_to 1280x800 whole
# The 99 % figure is the classroom screens' (below). At 1.5625x the centres of some 22 % of the
# picture pixels lie close enough to their neighbours to mix with them, which shows at the
# edges of text: about 1 % of the samples there.
xs_check "resize to 1000x700: sharp (98 % of the centres exact); next key one step" \
  resize_to 1000x700 sharp --min-exact 0.98
xs_check "resize to 1500x1100: sharp; next key one step" resize_to 1500x1100 sharp
xs_check "dragged smaller by the window manager it stops at 640x400, picture whole at 1x" cannot_shrink
xs_check "a request for 400x200 leaves it at 640x400" cannot_shrink_by_request
xs_check "minimise and restore: picture whole, next key takes one step" minimise_restore
xs_check "F11 toggles fullscreen on and off, is no key, nothing lost" toggle_fullscreen F11
xs_check "Alt+Enter toggles fullscreen on and off, is no key, nothing lost" toggle_fullscreen alt+Return
xs_check "SIGTERM ends the program with status 0" sigterm_exits
xs_app_kill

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
  kill -STOP "$xs_app_pid" || return 1
  timeout 30 xdotool key --delay 0 "${burst_keys[@]}" || { kill -CONT "$xs_app_pid"; return 1; }
  [ "${1:-}" = close ] && { xs_close || { kill -CONT "$xs_app_pid"; return 1; }; }
  sleep 0.5  # let the X server take every event in
  kill -CONT "$xs_app_pid"
}
burst_in_editing() {
  make_burst
  type_burst || return 1
  # Only the first key counts: the same as replay's script with the burst as one group, and
  # the same as the first key alone.
  xs_expect_picture "2($burst_script)" && xs_expect_picture "2{right}" || return 1
  xs_script="2{right}"
  xs_press 6 6
}
close_behind_burst() { type_burst close && xs_app_wait_exit 0; }

echo "== a burst of a thousand keys"
xs_check "reach the editing phase" eval 'xs_app_start && xs_press 2 2'
xs_check "1000 keys typed during a redraw: only the first counts, the next key works" burst_in_editing
xs_check "window closed behind a burst (seen while collecting keys) ends with status 0" close_behind_burst
xs_app_kill

# ---- closing the window ----

close_at() {  # KEYS...: pairs of xdotool key and script, then the window is closed
  xs_app_start || return 1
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
xs_stop

# ---- fullscreen on classroom screens ----

# Each on an X screen of that size: `gaikaku --fullscreen` fills it by the rule. The figures of
# the issue: the picture covers at least 90 % of the largest 16:10 rectangle; at whole-number
# scale every device pixel exact, at sharp scale 99 % of the picture pixels' centres exact.
fullscreen_on() {  # WxH KIND
  xs_start "$1" || return 1
  xs_app_start --fullscreen && xs_wait_size "$1" || return 1
  xs_expect_picture "" --kind "$2" && echo "  menu: $(cat "$work/last-check")" &&
    xs_press 4 4 && xs_press Right '{right}' && xs_press Up '{up}' && xs_press 8 8 &&
    echo "  hexagon: $(cat "$work/last-check")" && xs_close && xs_app_wait_exit 0
  local status=$?
  xs_stop
  return $status
}

echo "== --fullscreen on classroom screens"
xs_check "--fullscreen on a 1024x768 projector: sharp, 1024x640" fullscreen_on 1024x768 sharp
xs_check "--fullscreen on a 1366x768 laptop: sharp, 1228x768" fullscreen_on 1366x768 sharp
xs_check "--fullscreen on a 1280x800 screen: whole-number 2x" fullscreen_on 1280x800 whole
xs_check "--fullscreen on a 1920x1080 screen: sharp, 1728x1080" fullscreen_on 1920x1080 sharp

# ---- a Japanese input method, in a session of its own ----

echo "== a Japanese input method"
ime_status=0
"$root/scripts/test-desktop-ime.sh" "$build" | tee "$work/ime.log" || ime_status=$?
if read -r p _ f _ s _ < <(grep -E '^[0-9]+ passed, [0-9]+ failed' "$work/ime.log" | tail -n 1 | tr -d ,); then
  xs_passed=$((xs_passed + p))
  xs_failed=$((xs_failed + f))
  xs_skipped=$((xs_skipped + ${s:-0}))
fi
[ "$ime_status" -eq 0 ] || [ "$xs_failed" -gt 0 ] || xs_failed=$((xs_failed + 1))

echo "took $((SECONDS - started)) s"
xs_summary
