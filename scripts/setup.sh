#!/usr/bin/env bash
# Installs, from Debian packages, whatever the build, the tests and the sample
# run need and the machine does not have yet. Safe to run again.
set -euo pipefail

packages=(
  g++ cmake make pkg-config clang-format
  clang
  libjpeg62-turbo-dev libjpeg-turbo-progs
  libsdl2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-apps
  imagemagick fonts-dejavu-core time
  dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq || true
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
