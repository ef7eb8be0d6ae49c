#!/usr/bin/env bash
# Builds raspaste and its benchmark with the benchmarks switched on and runs it:
# merger/bench/run.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=${1:-build-bench}
runs=${2:-5}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAS_BENCHMARKS=ON >/dev/null
cmake --build "$dir" --target merger_bench -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
"$dir/bin/merger_bench" "$runs"
