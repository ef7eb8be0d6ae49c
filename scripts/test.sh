#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal
# build and once under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer (the build points LeakSanitizer at
# tests/lsan.supp), and between the two the Windows build under wine
# (scripts/test_windows.sh). Compiler warnings fail the build here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

scripts/build.sh build -DRAS_WERROR=ON
(cd build && ctest --output-on-failure -j "$jobs")
# The Windows build under wine, against the Linux programs just built.
scripts/test_windows.sh build

scripts/build.sh build-asan -DRAS_SANITIZE=ON -DRAS_WERROR=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j "$jobs")
echo "All tests passed (normal and sanitizer builds)."
