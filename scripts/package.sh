#!/usr/bin/env bash
# Builds the Debian package as Debian builds its programs (the hardening flags
# of dpkg-buildflags, no tests) and checks it: its file list against
# packaging/deb-files.txt, its computed dependencies, and lintian (no error).
#   scripts/package.sh [--try-install] [build-dir]        (default build-deb)
# --try-install then installs the package on this machine with apt-get, runs
# rasplan /? from /usr/bin and removes the package again, checking that none of
# its files is left (it needs root or sudo, and changes the machine's packages).
set -euo pipefail
cd "$(dirname "$0")/.."
try_install=0
if [[ ${1:-} == --try-install ]]; then
  try_install=1
  shift
fi
scripts/setup.sh --package
dir=${1:-build-deb}
jobs=$(nproc 2>/dev/null || echo 2)

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
rm -f "$dir"/rasindex_*.deb
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DRAS_WERROR=ON \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$dir" -j "$jobs"
(cd "$dir" && cpack -G DEB >cpack.log) || { cat "$dir/cpack.log"; exit 1; }
debs=("$dir"/rasindex_*.deb)
deb=${debs[0]}
echo "Package: $deb"

# The files, as packaging/deb-files.txt lists them.
dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '/$' | sort >"$dir/deb-files.txt"
if ! diff -u packaging/deb-files.txt "$dir/deb-files.txt"; then
  echo "The package's files differ from packaging/deb-files.txt."
  exit 1
fi

# The dependencies dpkg-shlibdeps computed.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libjpeg62-turbo libsdl2; do
  [[ $depends == *"$library"* ]] || { echo "Depends names no $library"; exit 1; }
done

# lintian: errors fail, warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "The package is complete: $deb"

if ((try_install)); then
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get install -y -qq "$(realpath "$deb")"
  code=0
  /usr/bin/rasplan '/?' >/dev/null || code=$?
  "${sudo_cmd[@]}" apt-get purge -y -qq rasindex
  ((code == 5)) || { echo "rasplan /? ended with $code, not 5"; exit 1; }
  while read -r file; do
    [[ ! -e ${file#.} ]] || { echo "left after removal: ${file#.}"; exit 1; }
  done <"$dir/deb-files.txt"
  [[ ! -e /usr/share/doc/rasindex ]] || { echo "left after removal: /usr/share/doc/rasindex"; exit 1; }
  echo "Installed with apt-get, rasplan /? ran from /usr/bin, removed without a trace."
fi
