#!/usr/bin/env bash
# Cross-builds the suite for 64-bit Windows with Debian's mingw-w64: first
# libjpeg-turbo, static, from Debian's own source package, then the seven
# programs as static .exe files (and DJPEG.EXE, CJPEG.EXE, the names INDEX.BAT
# calls the front ends by), and the zip a Windows user downloads: the programs
# with the README and the licence.
#   scripts/build_windows.sh [build-dir]        (default build-windows)
# Leaves <build-dir>/bin/*.exe and <build-dir>/rasindex-<version>-windows.zip;
# with RAS_WINDOWS_TESTS=ON also the unit tests in <build-dir>/suite/tests.
# The source package is kept in .cache/windows, so a second build needs no
# network. Exits 3, with one line, when the cross tools are missing
# (scripts/setup.sh --windows installs them).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build-windows}
[[ $dir == /* ]] || dir=$repo/$dir
jobs=$(nproc 2>/dev/null || echo 2)

for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-gcc-posix nasm dpkg-source zip; do
  if ! command -v "$tool" >/dev/null; then
    echo "No Windows build: $tool is missing (scripts/setup.sh --windows installs the cross tools)."
    exit 3
  fi
done
toolchain=$repo/cmake/mingw-w64.cmake
mkdir -p "$dir"

# ---------------------------------------------------------------- libjpeg-turbo
# apt-get source needs a deb-src entry: a private apt configuration, with its
# own lists and cache, adds one for the archive the system uses, without
# touching the system's.
source_cache=$repo/.cache/windows
fetch_source() {
  local apt=$dir/apt
  rm -rf "$apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$source_cache"
  local sources=()
  shopt -s nullglob
  for f in /etc/apt/sources.list.d/*.sources; do sources+=("$f"); done
  shopt -u nullglob
  if ((${#sources[@]})); then
    mkdir -p "$apt/parts"
    sed 's/^Types:.*/Types: deb-src/' "${sources[@]}" >"$apt/parts/src.sources"
    local options=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/parts")
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt/src.list"
    local options=(-o Dir::Etc::SourceList="$apt/src.list" -o Dir::Etc::SourceParts=/dev/null)
  fi
  options+=(-o Dir::State="$apt" -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
            -o Debug::NoLocking=1)
  apt-get "${options[@]}" update -qq >/dev/null 2>&1
  (cd "$source_cache" && apt-get "${options[@]}" source --download-only -qq libjpeg-turbo \
    >/dev/null 2>&1)
  ls "$source_cache"/libjpeg-turbo_*.dsc >/dev/null 2>&1
}

jpeg=$dir/libjpeg-turbo
if [[ ! -f $jpeg/prefix/lib/libjpeg.a ]]; then
  if ! ls "$source_cache"/libjpeg-turbo_*.dsc >/dev/null 2>&1 && ! fetch_source; then
    echo "No Windows build: Debian's libjpeg-turbo source package could not be fetched."
    exit 3
  fi
  rm -rf "$jpeg"
  mkdir -p "$jpeg"
  dsc=$(ls "$source_cache"/libjpeg-turbo_*.dsc | head -n 1)
  dpkg-source --no-check -x "$dsc" "$jpeg/source" >/dev/null
  cmake -S "$jpeg/source" -B "$jpeg/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF \
    -DCMAKE_INSTALL_PREFIX="$jpeg/prefix" >/dev/null
  cmake --build "$jpeg/build" -j "$jobs" --target install >/dev/null
fi

# ---------------------------------------------------------------- the suite
cmake -S "$repo" -B "$dir/suite" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DRAS_WINDOWS_TESTS="${RAS_WINDOWS_TESTS:-OFF}" -DRAS_WERROR=ON \
  -DJPEG_INCLUDE_DIR="$jpeg/prefix/include" -DJPEG_LIBRARY="$jpeg/prefix/lib/libjpeg.a" >/dev/null
cmake --build "$dir/suite" -j "$jobs" --target rasplan raszoom raspaste raslabel rasbat rasdjpeg \
  rascjpeg >/dev/null
if [[ ${RAS_WINDOWS_TESTS:-OFF} == ON ]]; then
  cmake --build "$dir/suite" -j "$jobs" --target windows_unit_tests >/dev/null
fi
rm -rf "$dir/bin"
mkdir -p "$dir/bin"
for program in rasplan raszoom raspaste raslabel rasbat rasdjpeg rascjpeg DJPEG CJPEG; do
  if [[ -f $dir/suite/bin/$program.exe ]]; then
    cp "$dir/suite/bin/$program.exe" "$dir/bin/"
  else
    cp "$dir/suite/bin/$program.EXE" "$dir/bin/"
  fi
done

# ---------------------------------------------------------------- the zip
version=$(sed -n 's/^set(RAS_PACKAGE_VERSION \(.*\))$/\1/p' "$repo/CMakeLists.txt")
name=rasindex-$version-windows
rm -rf "${dir:?}/$name" "$dir/$name.zip"
mkdir -p "$dir/$name"
cp "$dir/bin/"* "$dir/$name/"
cp "$repo/README.md" "$dir/$name/README.md"
cp "$repo/COPYING" "$dir/$name/COPYING"
(cd "$dir" && zip -qr "$name.zip" "$name")
echo "Windows build: $dir/bin, $dir/$name.zip"
