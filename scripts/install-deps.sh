#!/usr/bin/env bash
# Installs, with apt-get, exactly the Debian 12 packages qv32 needs to build, test and
# benchmark that are not yet present. Does nothing when everything is there.
set -euo pipefail

packages=(
  build-essential       # g++, make
  clang                 # the second compiler `make test` builds the Qt-free layers with
  libclang-rt-14-dev    # its sanitizer runtimes (only recommended by clang, so not always there)
  cmake
  lld                   # the linker the Makefile's builds use: it links the test programs faster
  ninja-build
  pkg-config
  qt6-base-dev          # Qt 6 Widgets for the main window and the animation window
  libjpeg-dev           # JPEG export
  libgtest-dev          # unit and GUI tests
  libgmock-dev
  libbenchmark-dev      # bench/
  libmpfr-dev           # reference arithmetic in the benchmarks
  libgmp-dev            # exact big-integer references in the tests
  libgif-dev            # independent GIF decoder in the tests, reference encoder in the benchmarks
  qt6-qpa-plugins       # the offscreen platform for headless GUI tests
  qt6-wayland           # Qt's Wayland platform, for Wayland desktops and the test on weston
  weston                # a Wayland compositor whose headless backend `make test` runs the program on
  xauth                 # lets `make run` reach an X display over ssh -X
  locales               # a German locale, to prove number text ignores the user's locale
  desktop-file-utils    # desktop-file-validate checks the installed desktop entry
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "Generating the de_DE.UTF-8 locale"
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
