#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing the player need.
# Usage: tools/setup-debian.sh [build] [player] [test] [windows] [fuzz]   (no argument: all of them)
# Installs only what is missing; runs apt-get through sudo when not root.
set -euo pipefail

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(build player test windows fuzz)

packages=()
for g in "${groups[@]}"; do
  case "$g" in
    build)   packages+=(g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev) ;;
    player)  packages+=(libsdl2-dev libx11-dev) ;;
    test)    packages+=(libjpeg-turbo-progs libturbojpeg0-dev libstb-dev imagemagick xvfb xauth xdotool openbox
                        x11-utils x11-xkb-utils x11-xserver-utils libx11-dev libxss-dev valgrind appstream
                        desktop-file-utils man-db groff-base xscreensaver libxml2-utils
                        # Mesa's GL under Xvfb, for the window tests' gpu road
                        libgl1-mesa-dri libglx-mesa0 libegl-mesa0) ;;
    windows) packages+=(g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 wine64 xvfb xauth xdotool imagemagick) ;;
    fuzz)    packages+=(clang libclang-rt-14-dev) ;;
    *) echo "setup-debian.sh: unknown group '$g' (build, player, test, windows, fuzz)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
