#!/usr/bin/env bash
# Installs, from Debian packages, whatever the build, the tests and the sample
# run need and the machine does not have yet, and keeps the sample photographs
# in .cache/photos, so that later test runs need no network. Safe to run again.
#   scripts/setup.sh [--package]   (--package: also what checks the .deb, lintian)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  g++ cmake make pkg-config clang-format python3
  clang
  libjpeg62-turbo-dev libjpeg-turbo-progs
  libsdl2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-apps
  imagemagick fonts-dejavu-core time
  dpkg-dev fakeroot file
  man-db groff-base
  python3 unifont
  img2pdf poppler-utils
)
if [[ ${1:-} == --package ]]; then packages+=(lintian); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
updated=0
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq || true
  updated=1
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# ---------------------------------------------------------------- the Windows build
# The cross tools and wine for scripts/build_windows.sh and its tests; a
# machine that cannot have them still builds and tests the rest.
windows_packages=(g++-mingw-w64-x86-64-posix nasm dpkg-dev zip wine wine64)
windows_missing=()
for p in "${windows_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    windows_missing+=("$p")
  fi
done
if ((${#windows_missing[@]})); then
  echo "Installing for the Windows build: ${windows_missing[*]}"
  if ((updated == 0)); then "${sudo_cmd[@]}" apt-get update -qq || true; updated=1; fi
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${windows_missing[@]}" ||
    echo "Note: the Windows build's tools could not be installed; its tests will be skipped."
fi

# ---------------------------------------------------------------- sample photographs
# The photographs of Debian's python3-skimage package: its JPEG files, and some
# of its PNG pictures turned into JPEG files by ImageMagick (camera and moon are
# grey, the others colour). Only the package file is fetched, not installed.
cache=$repo/.cache/photos
if [[ ! -f $cache/DONE ]]; then
  mkdir -p "$repo/.cache"
  work=$(mktemp -d "$repo/.cache/fetch.XXXXXX")
  fetch() { (cd "$work" && apt-get download python3-skimage >download.log 2>&1); }
  if fetch || { ((updated == 0)) && "${sudo_cmd[@]}" apt-get update -qq && fetch; }; then
    dpkg -x "$work"/python3-skimage_*.deb "$work/unpacked"
    data=$work/unpacked/usr/lib/python3/dist-packages/skimage/data
    mkdir "$work/photos"
    for name in rocket.jpg retina.jpg hubble_deep_field.jpg; do
      cp "$data/$name" "$work/photos/"
    done
    for name in astronaut chelsea coffee camera moon motorcycle_left; do
      if [[ -f $data/$name.png ]]; then convert "$data/$name.png" -quality 92 "$work/photos/$name.jpg"; fi
    done
    touch "$work/photos/DONE"
    rm -rf "$cache"
    mv "$work/photos" "$cache"
    echo "Sample photographs kept in $cache"
  else
    echo "Note: python3-skimage could not be downloaded; the samples are generated photographs only."
  fi
  rm -rf "$work"
fi
