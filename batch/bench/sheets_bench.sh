#!/usr/bin/env bash
# A whole shoot into sheets: rasplan /ND /P40 at 2048 x 1536, then rasbat INDEX,
# on generated 12-megapixel photographs with DateTimeOriginal, against two
# references measured in the same run:
#   - libjpeg-turbo's djpeg -targa decoding the same photographs to /dev/null,
#   - ImageMagick's montage -tile making the same pages (40 a page, labelled).
#
#   batch/bench/sheets_bench.sh [build-dir] [count]      (default: build 600)
#
# The photographs are generated once into <build-dir>/bench-sheets/photos and
# kept for later runs (600 of 4000 x 3000 take about 2.5 GB).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
count=${2:-600}
bin=$build/bin
tools=$build/tools
work=${RAS_BENCH_DIR:-$build/bench-sheets}
perSheet=40
width=4000
height=3000

for program in "$bin/rasplan" "$bin/rasbat" "$tools/make_photo" /usr/bin/djpeg; do
  [[ -x $program ]] || { echo "missing: $program (build first, run scripts/setup.sh)"; exit 1; }
done
montage=$(command -v montage || true)
font=$(fc-match -f '%{file}' sans 2>/dev/null || true)
now() { date +%s%N; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.2f", ns / 1e9 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

photos=$work/photos-$count
mkdir -p "$photos"
for ((i = 1; i <= count; i++)); do
  # Two cameras taking turns: IMG_ and DSC_ names, a second apart.
  camera=IMG
  ((i % 3 == 0)) && camera=DSC
  name=$(printf '%s/%s_%04d.JPG' "$photos" "$camera" "$i")
  [[ -f $name ]] && continue
  taken=$(printf '2024:06:01_%02d:%02d:%02d' $((10 + i / 3600)) $((i / 60 % 60)) $((i % 60)))
  "$tools/make_photo" "$name" $width $height "$i" "taken=$taken" &
  (($(jobs -rp | wc -l) < $(nproc))) || wait -n
done
wait

run=$work/run
rm -rf "$run" && mkdir -p "$run" && ln -s "$photos" "$run/photos"
cd "$run"
export PATH=$bin:$PATH

start=$(now)
for f in photos/*.JPG; do /usr/bin/djpeg -targa -outfile /dev/null "$f"; done
floor=$(($(now) - start))

start=$(now)
rasplan /ND /P$perSheet /W2048 /H1536 /D- photos >plan.log </dev/null
rasbat INDEX >index.log </dev/null
chain=$(($(now) - start))
sheets=$(find . -maxdepth 1 -name 'INDEX[0-9]*.JPG' | wc -l)

montageTime=0
if [[ -n $montage ]]; then
  start=$(now)
  "$montage" ${font:+-font "$font"} -label "%t" -pointsize 8 -tile 8x5 -define jpeg:size=480x360 \
    -geometry 240x180+4+4 photos/*.JPG -quality 75 montage.jpg >montage.log 2>&1 ||
    echo "montage failed, see $run/montage.log"
  montageTime=$(($(now) - start))
fi

echo "$count photographs of ${width} x ${height}, $perSheet a sheet at 2048 x 1536: $sheets sheets"
echo "djpeg pass:  $(seconds "$floor") s"
echo "rasplan + rasbat: $(seconds "$chain") s ($(ratio "$chain" "$floor") x the djpeg pass)"
if ((montageTime > 0)); then
  echo "montage -tile: $(seconds "$montageTime") s (the chain takes $(ratio "$chain" "$montageTime") x its time)"
fi
