#!/usr/bin/env bash
# The main job: installs what is missing, builds, and makes an index image from
# sample photographs, with the two commands a user runs on a folder:
#   rasplan /D- photos      (plans the index, writes INDEX.BAT)
#   rasbat INDEX            (runs it: decode, scale, paste, label, compress)
# The samples are the photographs of Debian's python3-skimage package (its
# JPEG files, and some of its PNG pictures turned into JPEG files) and
# generated ones of mixed sizes, orientations and kinds. Everything happens in
# run/ (not part of the repository); the result is run/INDEX.JPG.
#
# RAS_BUILD_DIR (default build) and RAS_RUN_DIR (default run) change the places:
# absolute paths, or paths relative to the repository.
# The run directory is emptied first; one that main.sh did not make is refused
# and left untouched (scripts/run_dir.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
build=${RAS_BUILD_DIR:-build}
run=${RAS_RUN_DIR:-run}
source scripts/run_dir.sh
check_run_dir "$run" || exit 1

scripts/setup.sh
scripts/build.sh "$build"
# RAS_BUILD_DIR may be absolute or relative to the repository (we are there).
build=$(cd "$build" && pwd)
bin=$build/bin
make_photo=$build/tools/make_photo

prepare_run_dir "$run"
mkdir -p "$run/photos"
photos=$(cd "$run/photos" && pwd)

# ---------------------------------------------------------------- real photographs
# scripts/setup.sh keeps them in .cache/photos (empty when it could not fetch them).
real=0
for file in "$repo"/.cache/photos/*.jpg; do
  [[ -f $file ]] || continue
  cp "$file" "$photos/" && real=$((real + 1))
done
((real)) || echo "Note: no photographs of python3-skimage; using generated photographs only."

# ---------------------------------------------------------------- generated photographs
# Name, width, height, seed and kind: a camera's 12 megapixels, two held
# upright (stored on their side with an Exif orientation of 6 and 8), portrait
# and landscape, grey, progressive, CMYK, arithmetic, Exif and comment
# segments, a long name, names with blanks, accents and Chinese letters.
generated=(
  "IMG_20240101_120000.jpg|4000 3000 1 exif comment=camera"
  "IMG_20240101_120016.jpg|3000 4000 13 held=6"
  "IMG_20240101_120031.jpg|1200 1600 14 held=8"
  "Café au lait.jpg|1024 768 15"
  "照片 1.jpg|800 600 16"
  "Summer evening at the lake.jpg|1600 1067 2 progressive"
  "portrait of a tree.jpg|1200 1600 3"
  "GREYHILL.JPG|1024 768 4 grey"
  "printshop-cmyk.jpg|900 600 5 cmyk"
  "ARITHMET.JPG|800 800 6 arithmetic"
  "a very long name for a photograph taken on holiday in the mountains.jpg|1280 960 7"
  "tall.jpg|600 1200 8 grey progressive"
)
if ((real == 0)); then
  generated+=("EXTRA1.JPG|1400 1050 9" "EXTRA2.JPG|1050 1400 10" "EXTRA3.JPG|640 480 11 grey"
              "EXTRA4.JPG|2048 1536 12 extended")
fi
for entry in "${generated[@]}"; do
  read -r -a words <<<"${entry#*|}"
  "$make_photo" "$photos/${entry%%|*}" "${words[@]}"
done
echo "Sample photographs in $photos: $(ls "$photos" | wc -l) ($real from python3-skimage)"

# ---------------------------------------------------------------- the two commands
cd "$run"
"$bin/rasplan" /D- photos
"$bin/rasbat" INDEX
"$bin/rasbat" CLEANUP
echo
echo "The index image: $(pwd)/INDEX.JPG"
