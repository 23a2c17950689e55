# The shared X session of the window scripts (the desktop window test, the input-method test,
# the Windows program's test under wine and the benchmarks): an Xvfb screen with openbox, the
# program in it, keys and mouse drags by xdotool, screenshots compared with the replay tool's
# picture, checks and their closing count, and clean-up of what it started.
#
# Source it from bash after setting:
#   XS_WORK     a folder for logs, screenshots and pictures (made by the caller)
#   XS_PROGRAM  the command that runs the program: the desktop program, or wine (the .exe is then
#               the first of xs_app_start's arguments)
#   XS_REPLAY   the replay tool (for expected pictures)
# Then: xs_start WxH; xs_app_start [ARGS...]; xs_press KEY SCRIPT; ...; xs_stop.
# Only processes started here are ever ended, by their own ids.

# ImageMagick's own tools by their full path: another `convert` may come first on PATH.
XS_CONVERT=/usr/bin/convert
XS_IMPORT=/usr/bin/import
XS_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

xs_xvfb_pid=
xs_wm_pid=
xs_app_pid=
xs_wid=
xs_script=
xs_shots=0
xs_passed=0
xs_failed=0
xs_skipped=0
xs_shown=
xs_checker_pid=

# The program should not find a session bus or a Wayland display from the caller's desktop.
export DBUS_SESSION_BUS_ADDRESS=disabled:
unset WAYLAND_DISPLAY

xs_need_tools() {  # TOOL...: fails with a message naming the first one missing
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null ||
      { echo "FAIL: $tool is not installed (scripts/install-deps.sh test)"; return 1; }
  done
}

# ---- the X server and the window manager ----

xs_start() {  # WxH: a 24-bit Xvfb screen of that size with openbox; exports DISPLAY
  local size=$1 log=$XS_WORK/xvfb-$1.log
  rm -f "$XS_WORK/display"
  # 24 bits: at 8 SDL finds no renderer, at 16 colours are quantised.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$XS_WORK/display" >"$log" 2>&1 &
  xs_xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$XS_WORK/display" ] && break; sleep 0.05; done
  [ -s "$XS_WORK/display" ] || { echo "  Xvfb did not start"; cat "$log"; return 1; }
  DISPLAY=:$(cat "$XS_WORK/display")
  export DISPLAY
  # openbox with its stock configuration, not the caller's.
  XDG_CONFIG_HOME=$XS_WORK/openbox-config openbox >"$XS_WORK/openbox.log" 2>&1 &
  xs_wm_pid=$!
  for _ in $(seq 100); do timeout 2 wmctrl -m >/dev/null 2>&1 && { xs_checker_start; return 0; }; sleep 0.05; done
  echo "  openbox did not start"
  cat "$XS_WORK/openbox.log"
  return 1
}

xs_stop() {  # ends the program, the picture checker, the window manager and the X server started here
  local pid
  xs_app_kill
  xs_checker_stop
  for pid in $xs_wm_pid $xs_xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  for pid in $xs_wm_pid $xs_xvfb_pid; do wait "$pid" 2>/dev/null || true; done
  xs_wm_pid=
  xs_xvfb_pid=
}

# ---- counting checks ----

xs_check() {  # NAME COMMAND...: runs one check and reports it
  local name=$1
  shift
  if "$@"; then
    echo "PASS: $name"
    xs_passed=$((xs_passed + 1))
  else
    echo "FAIL: $name"
    xs_failed=$((xs_failed + 1))
  fi
}

xs_skip() {  # MESSAGE
  echo "SKIP: $1"
  xs_skipped=$((xs_skipped + 1))
}

xs_summary() {  # the closing count; fails when a check failed
  if [ "$xs_skipped" -eq 0 ]; then
    echo "$xs_passed passed, $xs_failed failed"
  else
    echo "$xs_passed passed, $xs_failed failed, $xs_skipped skipped"
  fi
  [ "$xs_failed" -eq 0 ]
}

xs_fail_now() {  # [MESSAGE]: a failure that ends the test: counted, the closing count, exit 1
  [ $# -eq 0 ] || echo "FAIL: $1"
  xs_failed=$((xs_failed + 1))
  xs_summary || true
  exit 1
}

# ---- the program ----

xs_alive() {  # the program runs (a finished child stays as a zombie until it is waited for)
  local state
  [ -n "$xs_app_pid" ] && [ -r "/proc/$xs_app_pid/stat" ] || return 1
  read -r _ _ state _ <"/proc/$xs_app_pid/stat" || return 1
  [ "$state" != Z ]
}

# By the window's _NET_WM_PID: under wine too, where the loader runs the .exe in the process that
# was started and wine's X driver names that process on the window.
xs_find_window() {  # the program's visible top-level window into xs_wid
  xs_wid=$(timeout 5 xdotool search --onlyvisible --pid "$xs_app_pid" 2>/dev/null | tail -n 1) || xs_wid=
  [ -n "$xs_wid" ]
}

xs_app_launch() {  # [ARGS...]: starts the program and waits for its window, nothing more
  xs_script=
  xs_wid=
  "$XS_PROGRAM" "$@" >"$XS_WORK/program.log" 2>&1 &
  xs_app_pid=$!
  for _ in $(seq 200); do xs_find_window && return 0; xs_alive || break; sleep 0.05; done
  echo "  no window appeared"
  sed 's/^/  | /' "$XS_WORK/program.log"
  return 1
}

xs_app_start() {  # [ARGS...]: starts the program, waits for its menu and gives it the focus
  xs_app_launch "$@" && xs_expect_picture "" && xs_focus
}

xs_focus() { timeout 5 xdotool windowfocus --sync "$xs_wid"; }

xs_app_wait_exit() {  # [STATUS]: waits (5 s at most) for the program to end with STATUS (0)
  local want=${1:-0} status=0
  for _ in $(seq 100); do xs_alive || break; sleep 0.05; done
  if xs_alive; then
    echo "  still running after 5 s"
    kill -KILL "$xs_app_pid"
  fi
  wait "$xs_app_pid" || status=$?
  xs_app_pid=
  [ "$status" -eq "$want" ] ||
    { echo "  exit status $status, expected $want"; sed 's/^/  | /' "$XS_WORK/program.log"; return 1; }
}

xs_app_kill() {  # ends a program a failed check left behind
  if [ -n "$xs_app_pid" ]; then
    kill -KILL "$xs_app_pid" 2>/dev/null || true
    wait "$xs_app_pid" 2>/dev/null || true
    xs_app_pid=
  fi
}

xs_close() { timeout 5 wmctrl -i -c "$xs_wid"; }  # as the title bar's close button does

# ---- the window ----

xs_window_size() { xwininfo -id "$xs_wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }

xs_window_origin() {  # the window's top-left corner on the screen, "X Y"
  xwininfo -id "$xs_wid" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } END { print x, y }'
}

xs_wait_size() {  # WxH | !WxH: waits (5 s at most) until the window has that size, or another
  local want=$1 now
  for _ in $(seq 100); do
    now=$(xs_window_size)
    if [ "${want#!}" != "$want" ]; then [ "$now" != "${want#!}" ] && return 0
    elif [ "$now" = "$want" ]; then return 0
    fi
    sleep 0.05
  done
  echo "  window is $now, expected $want"
  return 1
}

xs_resize() {  # WxH: asks for that size and waits (5 s at most) until the window has it
  timeout 5 xdotool windowsize "$xs_wid" "${1%x*}" "${1#*x}" && xs_wait_size "$1"
}

xs_title() { xdotool getwindowname "$xs_wid"; }

# The window's icon of SIZE x SIZE pixels as X shows it (_NET_WM_ICON), as a PNG; fails when the
# window has none of that size.
xs_icon() {  # SIZE FILE.png
  local size=$1 file=$2
  xprop -id "$xs_wid" -notype 32c _NET_WM_ICON | python3 -c '
import re, struct, sys
size = int(sys.argv[1])
text = sys.stdin.read()
numbers = [int(n) for n in re.findall(r"\d+", text.split("=", 1)[1])] if "=" in text else []
while len(numbers) >= 2:  # width, height, then ARGB pixels; several sizes one after the other
    w, h = numbers[0], numbers[1]
    if (w, h) == (size, size):
        sys.stdout.buffer.write(b"".join(struct.pack("BBBB", p >> 16 & 255, p >> 8 & 255, p & 255, p >> 24)
                                         for p in numbers[2:2 + w * h]))
        break
    numbers = numbers[2 + w * h:]
' "$size" >"$file.rgba" || return 1
  [ -s "$file.rgba" ] || { echo "  no $size x $size icon on the window"; return 1; }
  "$XS_CONVERT" -size "${size}x${size}" -depth 8 "rgba:$file.rgba" "$file"
}

xs_shot() {  # FILE.ppm: the window's pixels
  timeout 5 "$XS_IMPORT" -window "$xs_wid" -depth 8 "ppm:$1" 2>/dev/null
}

# ---- expected pictures ----

# picture_check.py runs for the whole session as a coprocess (--serve), one check a line: started
# anew for every check, Python's own start would cost more than most checks. Its pipes are closed
# in the programs started here (bash makes them close-on-exec).
xs_checker_start() {
  coproc XS_CHECKER { exec python3 "$XS_LIB/picture_check.py" --serve 2>>"$XS_WORK/picture_check.log"; }
  xs_checker_pid=$XS_CHECKER_PID
}

xs_checker_stop() {
  [ -n "$xs_checker_pid" ] || return 0
  kill "$xs_checker_pid" 2>/dev/null || true
  wait "$xs_checker_pid" 2>/dev/null || true
  xs_checker_pid=
}

# picture_check.py with these arguments: its line on stdout, its exit status. By the session's
# checker while it answers, else (no session, or the checker gone) by a process of its own.
xs_picture_check() {  # ARGUMENTS...
  local IFS=$'\t' answer
  if [ -n "$xs_checker_pid" ]; then
    if printf '%s\n' "$*" >&"${XS_CHECKER[1]}" && IFS= read -r -t 60 answer <&"${XS_CHECKER[0]}"; then
      printf '%s\n' "${answer#*$'\t'}"
      return "${answer%%$'\t'*}"
    fi
    echo "the picture checker stopped answering ($XS_WORK/picture_check.log)"
    xs_checker_stop
    return 1
  fi
  python3 "$XS_LIB/picture_check.py" "$@"
}

xs_reference() {  # KEYS -> path of a PPM of gaikaku-replay's picture for these keys
  local name
  name=$XS_WORK/ref-$(printf '%s' "$1" | md5sum | cut -c1-16)
  if [ ! -f "$name.ppm" ]; then
    "$XS_REPLAY" --keys "$1" --png "$name.png" >/dev/null || return 1
    "$XS_CONVERT" "$name.png" -depth 8 "ppm:$name.ppm" || return 1
  fi
  echo "$name.ppm"
}

# Waits (5 s at most) until the window shows what replay shows after KEYS, at the window's fit
# (scripts/lib/picture_check.py); the check's own line goes to $XS_WORK/last-check.
xs_expect_picture() {  # KEYS [picture_check options...]
  local keys=$1 ref shot
  shift
  ref=$(xs_reference "$keys") || return 1
  xs_shots=$((xs_shots + 1))
  shot=$XS_WORK/shot-$xs_shots.ppm
  for _ in $(seq 50); do
    xs_alive || { echo "  the program is no longer running"; return 1; }
    if [ -n "$xs_wid" ] && xs_shot "$shot"; then
      xs_picture_check "$shot" "$ref" "$@" >"$XS_WORK/last-check" && return 0
    else
      xs_find_window || true
    fi
    sleep 0.1
  done
  [ ${#keys} -le 60 ] || keys="${keys:0:60}..."
  echo "  window ($shot) against replay --keys '$keys' ($ref): $(cat "$XS_WORK/last-check" 2>/dev/null)"
  return 1
}

# One screenshot of the window as it is now, compared with replay's picture after each SCRIPT
# in turn, at the window's fit: the first that matches goes into xs_shown.
xs_shows_one_of() {  # SCRIPT...
  local refs=() script ref n shot
  for script in "$@"; do
    ref=$(xs_reference "$script") || return 1
    refs+=("$ref")
  done
  xs_shots=$((xs_shots + 1))
  shot=$XS_WORK/shot-$xs_shots.ppm
  xs_shot "$shot" && xs_picture_check "$shot" "${refs[@]}" >"$XS_WORK/last-check" ||
    { echo "  window ($shot): $(cat "$XS_WORK/last-check" 2>/dev/null)"; return 1; }
  n=$(sed -n 's/.*; match \([0-9]*\)$/\1/p' "$XS_WORK/last-check")  # with one script, none
  n=${n:-1}
  xs_shown=${!n}
}

# A picture file (one the program saved) is replay's picture after KEYS enlarged SCALE times:
# exactly that size, every pixel exact.
xs_file_shows() {  # FILE KEYS SCALE
  local ppm ref
  ppm=$XS_WORK/file-$(basename "$1").ppm
  ref=$(xs_reference "$2") && "$XS_CONVERT" "$1" -depth 8 "ppm:$ppm" || return 1
  xs_picture_check "$ppm" "$ref" --scale "$3" >"$XS_WORK/last-check" ||
    { echo "  $1 against replay's picture at ${3}x: $(cat "$XS_WORK/last-check")"; return 1; }
}

# A field of replay's state after KEYS (AX, AY, ... : where the vertices are, in picture pixels).
xs_state() {  # KEYS FIELD
  "$XS_REPLAY" --keys "$1" --state | awk -v f="$2" '$1 == f { print $2 }'
}

# ---- keys ----

xs_press() {  # XDOTOOL_KEY SCRIPT: types one key and waits for the picture of the keys so far
  xs_script+=$2
  timeout 5 xdotool key "$1" || return 1
  xs_expect_picture "$xs_script"
}

xs_hold() {  # XDOTOOL_KEY SECONDS: holds a key down, as a hand does, so that X repeats it
  timeout 5 xdotool keydown "$1" && sleep "$2" && timeout 5 xdotool keyup "$1"
}

# NumLock by numlockx: `xdotool key KP_2` would toggle it itself when it is not as the key needs.
xs_numlock_is() { [ "$(numlockx status)" = "Numlock is $1" ]; }  # on|off
xs_numlock() { numlockx "$1" && xs_numlock_is "$1"; }  # on|off: sets NumLock and makes sure it took

# ---- the mouse ----

# Window coordinates of a picture point (picture pixels) as the window shows the picture now.
xs_picture_to_window() {  # PX PY -> "X Y"
  local size
  size=$(xs_window_size)
  python3 "$XS_LIB/picture_check.py" --to-window "${size%x*}" "${size#*x}" "$1" "$2"
}

# A left-button drag in window coordinates, in STEPS moves a few milliseconds apart, as a hand
# moves a mouse; the button goes up at the end.
xs_drag() {  # X0 Y0 X1 Y1 [STEPS]
  local x0=$1 y0=$2 x1=$3 y1=$4 steps=${5:-12} i
  timeout 5 xdotool mousemove --window "$xs_wid" "$x0" "$y0" || return 1
  sleep 0.05
  timeout 5 xdotool mousedown 1 || return 1
  for ((i = 1; i <= steps; i++)); do
    timeout 5 xdotool mousemove --window "$xs_wid" "$((x0 + (x1 - x0) * i / steps))" \
      "$((y0 + (y1 - y0) * i / steps))" || return 1
    sleep 0.02
  done
  sleep 0.05
  timeout 5 xdotool mouseup 1
}

xs_drag_picture() {  # PX0 PY0 PX1 PY1 [STEPS]: a drag between two picture points, as the window shows them
  local from to
  from=$(xs_picture_to_window "$1" "$2") && to=$(xs_picture_to_window "$3" "$4") || return 1
  # shellcheck disable=SC2086
  xs_drag $from $to "${5:-12}"
}
