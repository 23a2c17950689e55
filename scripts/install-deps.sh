#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test gaikaku (skips what is present).
# Usage: scripts/install-deps.sh [run|test]   (run: build and start the lesson; test: everything)
set -euo pipefail
what=${1:-test}

run_packages=(g++ cmake ninja-build pkg-config libsdl2-dev nats-server)
test_packages=("${run_packages[@]}" libpng-dev libsimde-dev libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth xdotool openbox wmctrl numlockx x11-utils imagemagick desktop-file-utils
  ibus ibus-anthy dbus-x11 python3-gi
  emscripten chromium firefox-esr webkit2gtk-driver time zbar-tools nginx openssl
  g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 wine wine64
  python3 python3-pytest python3-pytest-xdist python3-numpy python3-pil)

if [ "$what" = run ]; then packages=("${run_packages[@]}"); else packages=("${test_packages[@]}"); fi

missing=()
# Node.js and npm may come from Debian or elsewhere; only install them when absent.
if [ "$what" != run ]; then
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
fi
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
# Another installer may hold the package lock for a while: wait for it rather than fail.
apt=(apt-get -o DPkg::Lock::Timeout=900)
"${sudo[@]}" "${apt[@]}" update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" "${apt[@]}" install -y -q "${missing[@]}"
# The tests run nginx of their own on loopback; Debian's package also starts its own service on
# port 80 of every address where systemd runs: stopped and disabled again when installed here.
if [[ " ${missing[*]} " == *" nginx "* ]] && [ -d /run/systemd/system ]; then
  "${sudo[@]}" systemctl disable --now nginx || true
fi
