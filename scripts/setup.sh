#!/usr/bin/env bash
# Installs, idempotently, every Debian package the build, the tests and the program need.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git
  qtbase5-dev qttools5-dev qttools5-dev-tools libqt5websockets5-dev libqt5serialport5-dev
  libqt5svg5-dev libqt5opengl5-dev libglu1-mesa-dev libgl1-mesa-dri
  libspdlog-dev libfmt-dev libfftw3-dev portaudio19-dev libasound2-dev libjack-jackd2-dev libhidapi-dev libudev-dev libxtst-dev libopus-dev libboost-dev
  zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  xvfb xauth socat sox ffmpeg binutils procps libhamlib-utils python3 jackd2
  libxss-dev dbus-daemon python3-dbus python3-gi
  bsdgames
  fonts-dseg fonts-croscore fonts-roboto
  libqcustomplot-dev python3-scipy
  libasound2-plugins
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
