#!/usr/bin/env bash
# rasdjpeg on a 12-megapixel photograph (4000 x 3000, colour) stored in each
# of the eight Exif orientations, against the same photograph upright
# (orientation 1) in the same run: the median time of several runs, its ratio
# to the upright decode, and the peak memory. The eight files differ only in
# the orientation byte of their Exif segment.
#
#   codec/bench/orientation_bench.sh [build-dir]      (RAS_BENCH_REPEAT runs, default 9)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
repeat=${RAS_BENCH_REPEAT:-9}
work=${RAS_BENCH_DIR:-$build/bench-orientation}
for program in "$build/bin/rasdjpeg" "$build/tools/make_photo" /usr/bin/time; do
  [[ -x $program ]] || { echo "missing: $program (build first, run scripts/setup.sh)"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# The orientation value of the generated photograph's Exif segment: after the
# start of image (2 bytes), the APP1 marker and length (4), "Exif\0\0" (6), the
# TIFF header (8), the entry count (2), the Make entry (12) and the tag, type
# and count of the orientation entry (8).
offset=42
"$build/tools/make_photo" O1.JPG 4000 3000 7 exif
[[ $(od -An -tx1 -j $offset -N1 O1.JPG | tr -d ' ') == 01 ]] || { echo "unexpected Exif layout"; exit 1; }
for k in 2 3 4 5 6 7 8; do
  cp O1.JPG "O$k.JPG"
  printf "\\x0$k" | dd of="O$k.JPG" bs=1 seek=$offset conv=notrunc status=none
done

# One decode: the elapsed seconds (to the microsecond) and the peak memory in KiB.
decode() {
  rm -f "O$1.TGA"
  local start=$EPOCHREALTIME memory
  memory=$(/usr/bin/time -f "%M" "$build/bin/rasdjpeg" -t "O$1.JPG" 2>&1 >/dev/null | tail -1)
  awk -v a="$start" -v b="$EPOCHREALTIME" -v m="$memory" 'BEGIN { printf "%.4f %d\n", b - a, m }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A times memory
for ((r = 0; r < repeat; ++r)); do
  for k in 1 2 3 4 5 6 7 8; do  # interleaved, so that a busy moment hits all alike
    read -r t m < <(decode "$k")
    times[$k]+="$t "
    ((m > ${memory[$k]:-0})) && memory[$k]=$m
  done
done

printf "%-12s %8s %8s %10s\n" orientation seconds "x 1" "peak MiB"
for k in 1 2 3 4 5 6 7 8; do
  t=$(tr ' ' '\n' <<<"${times[$k]}" | grep . | median)
  t1=$(tr ' ' '\n' <<<"${times[1]}" | grep . | median)
  awk -v k="$k" -v t="$t" -v t1="$t1" -v m="${memory[$k]}" \
    'BEGIN { printf "%-12s %8.3f %8.2f %10.1f\n", k, t, t / t1, m / 1024 }'
done
cd "$root"
rm -rf "$work"
