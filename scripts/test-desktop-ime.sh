#!/usr/bin/env bash
# The desktop window with a Japanese input method on: ibus-anthy in hiragana mode, which takes
# digits, letters and cursor keys for its composition while text input is on. The program must
# get them as keys all the same. Its own X session (scripts/lib/xsession.sh), session bus,
# settings and caches; skipped where ibus-anthy is not installed.
#
# Usage: scripts/test-desktop-ime.sh [BUILD_DIR]     (default: build; run by test-desktop.sh)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d /tmp/gaikaku-desktop-ime.XXXXXX)
export XS_WORK=$work XS_PROGRAM=$build/desktop/gaikaku XS_REPLAY=$build/gaikaku-replay
# shellcheck source=lib/xsession.sh
source "$root/scripts/lib/xsession.sh"
ime_group=
bus_pid=

cleanup() {
  [ -z "$ime_group" ] || kill -TERM -- "-$ime_group" 2>/dev/null || true
  [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
  xs_stop
  if [ "$xs_failed" -eq 0 ]; then rm -rf "$work"; else echo "Screenshots and logs kept in $work"; fi
}
trap cleanup EXIT

if ! command -v ibus-daemon >/dev/null || ! command -v dbus-launch >/dev/null ||
  [ ! -f /usr/share/ibus/component/anthy.xml ]; then
  xs_skip "ibus-anthy is not installed (packages ibus ibus-anthy dbus-x11)"
  xs_summary
  exit
fi

export SDL_VIDEODRIVER=x11
xs_start 1600x1200 || xs_fail_now "no X session"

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
  xs_app_start || return 1
  [ "$(timeout 5 ibus engine)" = anthy ] || { echo "  anthy is not the active engine"; return 1; }
  # In editing a letter is an unbound key (the figure goes until the next move); taken for a
  # composition instead, it would also take the cursor key after it.
  xs_press 2 2 && xs_press a a && xs_press Right '{right}' && xs_press KP_Right 6 && xs_press 1 1 &&
    xs_press k x
}

xs_check "start ibus-anthy in hiragana mode" ime_ready
xs_check "with ibus-anthy on, digits, letters, cursor and keypad keys reach the program" \
  keys_pass_the_input_method
xs_summary
