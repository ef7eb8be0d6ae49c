#!/usr/bin/env bash
# The whole chain (rasplan, then rasbat INDEX) on generated 12-megapixel
# photographs, in both forms: fast (the default, each photograph decoded at
# the scale its stamp needs) and full (rasplan /F-, decoded at full size),
# against references measured in the same run:
#   - libjpeg-turbo's djpeg -targa decoding the same photographs at full size
#     to /dev/null, one after another (the floor of any chain that decodes at
#     full size; every ratio is against it),
#   - djpeg -scale 1/8 -targa the same way (what decoding alone costs the
#     fast chain), and
#   - ImageMagick's montage making a labelled sheet of the same photographs,
#     with its size hint (-define jpeg:size, so that it decodes them smaller).
# Each chain runs with 1 job, with 2 (on two processors only: taskset, the
# floor then also on one of them) and with all processors' jobs (rasbat /Jn;
# the list can be set in RAS_BENCH_JOBS). Also: the peak memory of the largest
# process and of the whole process tree, and where the time goes.
# Every index image is 2048 x 1536 pixels (rasplan /W2048 /H1536).
#
#   batch/bench/pipeline_bench.sh [build-dir] [count...]     (default: build 24 200)
#
# The photographs are generated once into <build-dir>/bench-pipeline/photos and
# kept for later runs; every run directory is made anew.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
counts=("$@")
((${#counts[@]})) || counts=(24 200)
bin=$build/bin
tools=$build/tools
work=${RAS_BENCH_DIR:-$build/bench-pipeline}
repeat=${RAS_BENCH_REPEAT:-3}
read -r -a jobCounts <<<"${RAS_BENCH_JOBS:-1 2 $(nproc)}"
jobCounts=($(printf '%s\n' "${jobCounts[@]}" | sort -nu))
# 200 photographs of 4000 x 3000 pixels do not fit the default 800 x 600 index
# even at the smallest ratio (1/99), so every run makes a 2048 x 1536 index.
planOptions=(/W2048 /H1536)
declare -A formOption=([fast]=/F+ [full]=/F-)
forms=(fast full)
# The processors of a run of n jobs: taskset's list of the first n usable ones
# (empty for all of them).
usable=($(taskset -pc $$ | sed -E 's/.*: //' | tr ',' '\n' |
  awk -F- '{ if (NF == 2) for (i = $1; i <= $2; i++) print i; else print $1 }'))
cpusFor() {
  (($1 >= ${#usable[@]})) && return
  local IFS=,
  echo "${usable[*]:0:$1}"
}
# pinned CPUS COMMAND...: the command on those processors (all when empty).
pinned() {
  local cpus=$1
  shift
  if [[ -n $cpus ]]; then taskset -c "$cpus" "$@"; else "$@"; fi
}
width=4000
height=3000

for program in "$bin/rasplan" "$bin/rasbat" "$bin/rasdjpeg" "$bin/raszoom" "$bin/raspaste" \
               "$bin/raslabel" "$bin/rascjpeg" "$tools/make_photo" /usr/bin/djpeg /usr/bin/time; do
  [[ -x $program ]] || { echo "missing: $program (build first, run scripts/setup.sh)"; exit 1; }
done
montage=$(command -v montage || true)
font=$(fc-match -f '%{file}' sans 2>/dev/null || true)

now() { date +%s%N; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.2f", ns / 1e9 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mib() { awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }

# treePeak PID FILE: until PID ends, samples every 20 ms the resident memory of
# PID and all its descendants together, and writes the largest sum (KiB).
treePeak() {
  local pid=$1 file=$2 peak=0 now
  while kill -0 "$pid" 2>/dev/null; do
    now=$(ps -eo pid=,ppid=,rss= | awk -v root="$pid" '
      { parent[$1] = $2; rss[$1] = $3 }
      END {
        for (p in rss) {
          q = p
          while (q != root && q in parent && q > 1) q = parent[q]
          if (q == root) sum += rss[p]
        }
        print sum + 0
      }')
    ((now > peak)) && peak=$now
    sleep 0.02
  done
  echo "$peak" >"$file"
}

# ---------------------------------------------------------------- photographs
max=0
for n in "${counts[@]}"; do ((n > max)) && max=$n; done
mkdir -p "$work/photos"
missing=()
for ((i = 1; i <= max; i++)); do
  name=$(printf 'IMG%05d.JPG' "$i")
  [[ -f $work/photos/$name ]] || missing+=("$i")
done
if ((${#missing[@]})); then
  echo "Generating ${#missing[@]} photographs of ${width} x ${height} ..."
  for i in "${missing[@]}"; do
    "$tools/make_photo" "$(printf '%s/photos/IMG%05d.JPG' "$work" "$i")" $width $height "$i" exif &
    (($(jobs -rp | wc -l) < $(nproc))) || wait -n
  done
  wait
fi

rows=() breakdown=() memories=()

for n in "${counts[@]}"; do
  run=$work/run-$n
  rm -rf "$run"
  mkdir -p "$run/photos"
  for ((i = 1; i <= n; i++)); do
    ln "$work/photos/$(printf 'IMG%05d.JPG' "$i")" "$run/photos/"
  done
  cd "$run"

  # The floor (decoding every photograph at full size, nothing kept) and the
  # decode at 1/8 alone, then each chain (as a user runs it) with each number
  # of jobs, each the best of $repeat runs; the peaks are the largest seen in
  # any run.
  floor=0 eighth=0
  for ((r = 0; r < repeat; r++)); do
    start=$(now)
    for f in photos/*.JPG; do pinned "$(cpusFor 1)" /usr/bin/djpeg -targa -outfile /dev/null "$f"; done
    t=$(($(now) - start))
    ((floor == 0 || t < floor)) && floor=$t
    start=$(now)
    for f in photos/*.JPG; do
      pinned "$(cpusFor 1)" /usr/bin/djpeg -scale 1/8 -targa -outfile /dev/null "$f"
    done
    t=$(($(now) - start))
    ((eighth == 0 || t < eighth)) && eighth=$t
  done
  declare -A chainOf=() planOf=() peakOf=() treeOf=()
  for form in "${forms[@]}"; do
    for j in "${jobCounts[@]}"; do
      chain=0 plan=0 peak=0 tree=0
      cpus=$(cpusFor "$j")
      for ((r = 0; r < repeat; r++)); do
        rm -f INDEX.* CLEANUP.BAT ./*.TGS ./*.TGA
        start=$(now)
        pinned "$cpus" /usr/bin/time -o plan.time -f '%M' "$bin/rasplan" /D- "${formOption[$form]}" \
          "${planOptions[@]}" photos >plan.log </dev/null ||
          { echo "rasplan failed for $n photographs:"; tail -3 plan.log; exit 1; }
        planned=$(now)
        pinned "$cpus" /usr/bin/time -o index.time -f '%M' "$bin/rasbat" "/J$j" INDEX >index.log \
          </dev/null &
        treePeak $! tree.peak
        wait
        t=$(($(now) - start))
        grep -q 'Ready, index image successfully built' index.log && [[ -f INDEX.JPG ]] ||
          { echo "the chain failed for $n photographs, see $run/index.log"; exit 1; }
        if ((chain == 0 || t < chain)); then
          chain=$t
          plan=$((planned - start))
        fi
        largest=$(cat plan.time index.time | grep -E '^[0-9]+$' | sort -n | tail -1)
        ((largest > peak)) && peak=$largest
        (($(cat tree.peak) > tree)) && tree=$(cat tree.peak)
      done
      chainOf[$form$j]=$chain planOf[$form$j]=$plan peakOf[$form$j]=$peak treeOf[$form$j]=$tree
      echo "$n photographs, $form, /J$j${cpus:+ on processors $cpus}: chain $(seconds "$chain") s" \
        "($(ratio "$chain" "$floor") of the floor)"
    done
  done
  # The rest of the run (the montage's stamp size, where the time goes) on
  # the fast form's plan, made again.
  rm -f INDEX.* CLEANUP.BAT ./*.TGS ./*.TGA
  "$bin/rasplan" /D- "${planOptions[@]}" photos >plan.log </dev/null
  plan=${planOf[fast${jobCounts[0]}]}

  # The comparable sheet from ImageMagick: stamps of the same size, labelled.
  # The first block's stamp: the photograph at the decoder's scale (none:
  # full size), then raszoom's pair on each axis.
  eighths=$(grep -m1 '^DJPEG -t' INDEX.BAT | sed -nE 's/.* -scale ([0-9]+)\/8 .*/\1/p')
  eighths=${eighths:-8}
  read -r xm ym xd yd < <(grep -m1 '^RASZOOM' INDEX.BAT |
    sed -E 's/.* X\*([0-9]+) Y\*([0-9]+) X\/([0-9]+) Y\/([0-9]+).*/\1 \2 \3 \4/')
  sw=$((((width * eighths + 7) / 8 * xm - 1) / xd + 1))
  sh=$((((height * eighths + 7) / 8 * ym - 1) / yd + 1))
  # montage on one processor and on all of them (it uses every processor it
  # may); its size hint asks the decoder for at least twice the stamp.
  declare -A montageOf=()
  montagePeak=0
  for m in 1 all; do
    montageOf[$m]=1
    [[ -n $montage ]] || continue
    cpus=$([[ $m == all ]] || cpusFor 1)
    start=$(now)
    pinned "$cpus" /usr/bin/time -o montage.time -f '%M' "$montage" ${font:+-font "$font"} \
      -label '%t' -pointsize 8 -define jpeg:size="$((2 * sw))x$((2 * sh))" \
      -geometry "${sw}x${sh}+5+5" -background black -fill white photos/*.JPG \
      -quality 75 montage.jpg >montage.log 2>&1 || echo "montage failed, see $run/montage.log"
    montageOf[$m]=$(($(now) - start))
    peakNow=$(grep -E '^[0-9]+$' montage.time | tail -1 || echo 0)
    ((peakNow > montagePeak)) && montagePeak=$peakNow
  done
  echo "$n photographs: floor $(seconds "$floor") s, montage $(seconds "${montageOf[1]}") s" \
    "on one processor, $(seconds "${montageOf[all]}") s on all"
  for form in "${forms[@]}"; do
    for j in "${jobCounts[@]}"; do
      c=${chainOf[$form$j]}
      # against montage on as many processors as the chain had
      mt=${montageOf[$([[ $j == 1 ]] && echo 1 || echo all)]}
      rows+=("| $n | $form | $j | $(seconds "$floor") s | $(seconds "$c") s | $(ratio "$c" "$floor") | $(ratio "$eighth" "$floor") | $(ratio "${montageOf[1]}" "$floor") / $(ratio "${montageOf[all]}" "$floor") | $(ratio "$c" "$mt") | $(mib "${peakOf[$form$j]}") MiB | $(mib "${treeOf[$form$j]}") MiB | $(mib "$montagePeak") MiB |")
    done
  done

  # Where the time goes: the batch file's program lines once more, one at a
  # time, each timed; the Targa image is also read once from the page cache
  # (what reading it costs the scaler). The first photograph's programs and
  # the single merge, label and compression runs report their peak memory.
  decode=0 pairedFloor=0 scale=0 targaRead=0 first=1
  memory=()
  timed() {  # timed VARIABLE PROGRAM WORDS...: adds the run time to VARIABLE
    local variable=$1 t0
    shift
    t0=$(now)
    if ((first)); then
      /usr/bin/time -o program.time -f '%M' "$@" >program.log </dev/null ||
        { echo "failed: $*"; cat program.log; exit 1; }
      memory+=("$(basename "$1") $(grep -E '^[0-9]+$' program.time | tail -1)")
    else
      "$@" >program.log </dev/null || { echo "failed: $*"; cat program.log; exit 1; }
    fi
    printf -v "$variable" '%s' "$((${!variable} + $(now) - t0))"
  }
  paste=0 label=0 encode=0
  while IFS= read -r line; do
    line=${line%$'\r'}
    read -r -a w <<<"$line"
    case ${w[0]} in
      DJPEG)
        dosName=${w[-1]}
        photo=$run/photos/$(basename "${dosName//\\//}")
        for ((k = 1; k < ${#w[@]}; k++)); do [[ ${w[k]} == -outfile ]] && host=$run/${w[k + 1]}; done
        scaled=()  # djpeg at the block's own scale
        for ((k = 1; k < ${#w[@]}; k++)); do [[ ${w[k]} == -scale ]] && scaled=(-scale "${w[k + 1]}"); done
        timed pairedFloor /usr/bin/djpeg -targa "${scaled[@]}" -outfile /dev/null "$photo"
        timed decode "$bin/rasdjpeg" "${w[@]:1}"
        t0=$(now); cat "$host" >/dev/null; targaRead=$((targaRead + $(now) - t0))
        ;;
      RASZOOM)
        timed scale "$bin/raszoom" "${w[@]:1}"
        rm -f "$host"
        first=0
        ;;
      RASPASTE)
        first=1
        rm -f INDEX.TGA
        timed paste "$bin/raspaste" "${w[@]:1}"
        ;;
      RASLABEL) timed label "$bin/raslabel" "${w[@]:1}" ;;
      CJPEG) timed encode "$bin/rascjpeg" "${w[@]:1}" ;;
    esac
  done < <(grep -E '^(DJPEG -t|RASZOOM|RASPASTE|RASLABEL|CJPEG) ' INDEX.BAT)  # not DJPEG -check
  # rasbat itself: the same batch file, serially, with every stamp there (each
  # block tests for it, has its photograph checked and goes on) and every
  # program replaced by one that ends at once (rasbat finds the suite's
  # programs beside itself): one program start per block is counted here.
  mkdir -p stubs
  cp "$bin/rasbat" stubs/
  for p in rasdjpeg raszoom raspaste raslabel rascjpeg; do cp /bin/true "stubs/$p"; done
  rm -f INDEX.TGA INDEX.JPG
  while IFS= read -r line; do
    read -r -a w <<<"${line%$'\r'}"
    : >"${w[3]}"
  done < <(grep -E '^RASZOOM ' INDEX.BAT)
  start=$(now)
  stubs/rasbat /J1 INDEX >stubs.log </dev/null
  rest=$(($(now) - start))
  rm -rf stubs ./*.TGS
  breakdown+=("| $n | $(seconds "$pairedFloor") s | $(seconds "$((decode - pairedFloor))") s | $(seconds "$targaRead") s | $(seconds "$scale") s | $(seconds "$paste") s | $(seconds "$label") s | $(seconds "$encode") s | $(seconds "$plan") s | $(seconds "$rest") s | $(seconds "$((decode + scale + paste + label + encode + plan + rest))") s |")
  memories+=("| $n | $(for m in "${memory[@]}"; do read -r p k <<<"$m"; printf '%s %s MiB, ' "$p" "$(mib "$k")"; done) |")
  cd "$root"
done

echo
echo "| photographs | form | jobs | djpeg floor | chain | chain / floor | djpeg -scale 1/8 / floor | montage / floor (1 processor / all) | chain / montage (1 processor for /J1, else all) | peak memory, largest process | peak memory, process tree | peak memory, montage |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "Where the time goes in the fast chain (the batch file's program runs timed one by one, serially):"
echo
echo "| photographs | decode (djpeg at each block's scale) | Targa write (rasdjpeg - djpeg, photograph by photograph) | Targa read (page cache) | raszoom (read + scale) | raspaste | raslabel | rascjpeg | rasplan | rasbat itself (every stamp there, later programs ending at once) | sum |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${breakdown[@]}"
echo
echo "Peak memory per program (first photograph):"
echo
printf '%s\n' "${memories[@]}"
