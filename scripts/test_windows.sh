#!/usr/bin/env bash
# The Windows build's tests: cross-builds the suite (scripts/build_windows.sh
# into build-windows) and runs tests/windows/windows_test.sh under wine against
# the Linux programs of build/bin. When the cross tools or wine are missing it
# says so in one line and succeeds, so that the other tests still run.
#   scripts/test_windows.sh [linux-build-dir]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
linux=${1:-build}
started=$(date +%s)
if ! command -v wine >/dev/null; then
  echo "Windows tests skipped: wine is missing (scripts/setup.sh installs it)."
  exit 0
fi
set +e
RAS_WINDOWS_TESTS=ON scripts/build_windows.sh build-windows
built=$?
set -e
if ((built == 3)); then
  exit 0 # build_windows.sh said why, in one line
elif ((built != 0)); then
  exit "$built"
fi
work=$repo/build-windows/test
rm -rf "$work/short" "$work/long" "$work/fail" "$work/foreign"
mkdir -p "$work"
photos=$repo/.cache/photos
if [[ ! -f $photos/DONE ]]; then
  echo "Windows tests skipped: no sample photographs in .cache/photos (scripts/setup.sh keeps them)."
  exit 0
fi
# The zip holds what a Windows user needs.
python3 - "$repo/build-windows" <<'CHECK'
import glob, sys, zipfile
archive = glob.glob(sys.argv[1] + "/rasindex-*-windows.zip")[0]
names = {name.split("/", 1)[1] for name in zipfile.ZipFile(archive).namelist()}
wanted = {p + ".exe" for p in "rasplan raszoom raspaste raslabel rasbat rasdjpeg rascjpeg".split()}
wanted |= {"DJPEG.EXE", "CJPEG.EXE", "README.md", "COPYING"}
if not wanted <= names:
    sys.exit("the zip lacks " + ", ".join(sorted(wanted - names)))
CHECK
tests/windows/windows_test.sh "$repo/build-windows/bin" "$repo/$linux/bin" "$photos" "$work" \
  "$repo/build-windows/suite/tests"
echo "Windows build and tests: $(($(date +%s) - started)) s"
