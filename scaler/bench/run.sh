#!/usr/bin/env bash
# Builds raszoom and its benchmark in a build directory of their own and runs
# the benchmark (it needs ImageMagick's convert: scripts/setup.sh installs it).
#   scaler/bench/run.sh [build-dir] [rounds]
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=${1:-build-bench}
rounds=${2:-7}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAS_BENCHMARKS=ON >/dev/null
cmake --build "$dir" --target raszoom scaler_bench -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
exec "$dir/bin/scaler_bench" "$rounds"
