#!/usr/bin/env bash
# Runs the fuzz targets.
#
#   fuzz/run.sh SECONDS [BUILD_DIR] [TARGET...]
#       builds the targets with clang in BUILD_DIR (default build-fuzz), runs
#       each for SECONDS on its corpus in fuzz/corpus/<target>, and keeps the
#       new inputs that reach code the corpus did not (libFuzzer's merge);
#       prints the executions per second of each.
#   fuzz/run.sh --smoke BINARY CORPUS [RUNS]
#       the test command's short run: the corpus, then RUNS (default 1000)
#       mutated inputs from a fixed seed; the tree's corpus is left as it is.
#   fuzz/run.sh --no-clang
#       what the test command runs when clang++ is missing: says so, exit 77.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

if [[ ${1:-} == --no-clang ]]; then
  echo "clang++ not found: the fuzz targets are not built (scripts/setup.sh installs clang)"
  exit 77
fi

if [[ ${1:-} == --smoke ]]; then
  binary=$(realpath "$2") corpus=$3 runs=${4:-1000}
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp -r "$corpus" "$work/corpus"
  # -close_fd_mask=1: the programs' console output is not wanted here.
  TMPDIR="$work" "$binary" -seed=1 -runs="$runs" -timeout=20 -rss_limit_mb=2048 \
    -close_fd_mask=1 "$work/corpus" 2>"$work/log" || { tail -40 "$work/log"; exit 1; }
  grep -E '^#[0-9]+.*(DONE|pulse)|^Done' "$work/log" | tail -2
  exit 0
fi

seconds=${1:?usage: fuzz/run.sh SECONDS [BUILD_DIR] [TARGET...]}
build=${2:-build-fuzz}
shift $(($# >= 2 ? 2 : 1))
targets=("$@")
if ((${#targets[@]} == 0)); then targets=(jpeg_probe exif_orientation targa merge_script text_script batch); fi
cd "$here/.."
mkdir -p "$build"
build=$(cd "$build" && pwd)  # the targets change directory: every path absolute
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRAS_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target fuzz_targets -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-14s %12s %12s %10s\n' target executions exec/s "new seeds"
for target in "${targets[@]}"; do
  corpus="$here/corpus/$target"
  mkdir -p "$work/$target" "$work/$target-tmp"
  before=$(ls "$corpus" | wc -l)
  TMPDIR="$work/$target-tmp" "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" \
    -timeout=20 -rss_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1 \
    "$work/$target" "$corpus" 2>"$work/$target.log" || { tail -40 "$work/$target.log"; exit 1; }
  # Only the inputs that add coverage join the tree's corpus.
  TMPDIR="$work/$target-tmp" "$build/fuzz/${target}_fuzz" -merge=1 -close_fd_mask=1 \
    "$corpus" "$work/$target" 2>>"$work/$target.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log" | head -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$target.log" | head -1)
  after=$(ls "$corpus" | wc -l)
  printf '%-14s %12s %12s %10s\n' "$target" "$runs" "$rate" "$((after - before))"
done
