#!/usr/bin/env bash
# The Windows build under wine: INDEX.BAT run by the real command interpreter
# (wine cmd /c), and by rasbat.exe, against the Linux chain.
#   tests/windows/windows_test.sh WINDOWS_BIN LINUX_BIN PHOTOS WORK [UNIT_TESTS]
# WINDOWS_BIN holds the .exe files (DJPEG.EXE and CJPEG.EXE among them),
# LINUX_BIN the Linux programs, PHOTOS sample JPEG files, WORK an empty folder
# (its wine prefix is kept there), UNIT_TESTS the folder of the cross-built
# unit tests (tests/windows/CMakeLists.txt), each run under wine first. Prints one line per check and
# "N passed, N failed"; exits 1 when a check failed.
set -uo pipefail
windows_bin=$1 linux_bin=$2 photos=$3 work=$4 unit_tests=${5:-}
export WINEPREFIX=${WINEPREFIX:-$work/wineprefix} WINEDEBUG=-all DISPLAY=
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko dialogs in a new prefix
# wine's drive Z: is the root: a Linux path in the form Windows programs see.
windows_path() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }
export WINEPATH=$(windows_path "$windows_bin")

passed=0 failed=0
check() { # check NAME COMMAND...: one line, counted
  local name=$1
  shift
  if "$@"; then
    echo "PASS $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name"
    failed=$((failed + 1))
  fi
}
# wine cmd /c in a folder; the console text (CR LF lines) in out.txt, the exit
# code in status.
# The command goes through a batch file of its own, so that its quotes reach
# cmd.exe as written.
in_cmd() { # in_cmd DIR COMMAND
  printf '@%s\r\n' "$2" >"$1/STEP.BAT"
  (cd "$1" && wine cmd /c STEP.BAT >out.txt 2>err.txt; echo $? >status)
}
status_is() { [[ $(cat "$1/status") == "$2" ]]; }
says() { tr -d '\r' <"$1/out.txt" | grep -qF -- "$2"; }
same_file() { cmp -s "$1" "$2"; }
# Two sheets of the same photographs are the same image byte for byte; only
# the plan's mark in their comment may differ (the plan names the photographs
# by their full paths, C:\... on Linux, Z:\... under wine), and each carries
# the mark of its own plan.
plan_of() { tr -d '\r' <"$1/INDEX.BAT" | sed -n 's/^REM Written by RASPLAN of rasindex, plan //p'; }
same_sheet() { # same_sheet DIR1 DIR2
  local one two
  one=$(plan_of "$1") two=$(plan_of "$2")
  [[ -n $one && -n $two ]] &&
    grep -qaF "plan $one" "$1/INDEX.JPG" && grep -qaF "plan $two" "$2/INDEX.JPG" &&
    cmp -s <(sed "s/plan $one/plan PLAN/" "$1/INDEX.JPG") <(sed "s/plan $two/plan PLAN/" "$2/INDEX.JPG")
}

wine cmd /c exit 0 >/dev/null 2>&1 # makes the prefix once

# ---------------------------------------------------------------- the unit tests
if [[ -n $unit_tests ]]; then
  for test in "$unit_tests"/*.exe; do
    name=$(basename "$test" .exe)
    check "unit tests $name" bash -c "cd '$work' && wine '$test' --gtest_brief=1 >'$work/$name.txt' 2>&1 ||
                                      { cat '$work/$name.txt'; false; }"
  done
fi

# ---------------------------------------------------------------- 8.3 names: the same image as on Linux
short=$work/short
mkdir -p "$short/photos" "$short/linux" "$short/windows"
for name in rocket coffee chelsea camera moon; do
  if [[ -f $photos/$name.jpg ]]; then cp "$photos/$name.jpg" "$short/photos/"; fi
done
(cd "$short/linux" && "$linux_bin/rasplan" ../photos >plan.txt && "$linux_bin/rasbat" INDEX >run.txt)
in_cmd "$short/windows" "rasplan ..\\photos"
check "rasplan.exe plans the 8.3-named photographs" status_is "$short/windows" 0
check "no warning when the suite's DJPEG and CJPEG come first on PATH" \
  bash -c "! grep -q 'on PATH' '$short/windows/out.txt'"
check "INDEX.MRG and INDEX.WRT as on Linux" bash -c \
  "cmp -s '$short/linux/INDEX.MRG' '$short/windows/INDEX.MRG' &&
   cmp -s '$short/linux/INDEX.WRT' '$short/windows/INDEX.WRT'"
in_cmd "$short/windows" INDEX.BAT
check "cmd.exe runs INDEX.BAT to its end" says "$short/windows" "*** Ready, index image successfully built ***"
check "INDEX.JPG from cmd.exe is byte for byte the Linux chain's, but for the plan's mark" \
  same_sheet "$short/linux" "$short/windows"

# ---------------------------------------------------------------- long host names
long=$work/long
mkdir -p "$long/My Photos" "$long/cmd" "$long/rasbat"
cp "$photos/rocket.jpg" "$long/My Photos/IMG_20240101_120000.jpg"
cp "$photos/coffee.jpg" "$long/My Photos/IMG_20240101_130000.jpg"
cp "$photos/chelsea.jpg" "$long/My Photos/Café au lait.jpg"
cp "$photos/camera.jpg" "$long/My Photos/my photo.jpeg"
for run in cmd rasbat; do
  in_cmd "$long/$run" "rasplan \"..\\My Photos\""
done
check "rasplan.exe plans photographs with long names" status_is "$long/cmd" 0
# The names, as INDEX.WRT holds them (in the console's code page), are the
# Linux plan's: each photograph's own name, whatever its DOS name.
mkdir -p "$long/linux"
(cd "$long/linux" && "$linux_bin/rasplan" "../My Photos" >plan.txt)
labels() { tr -d '\r' <"$1/INDEX.WRT" | cut -d' ' -f4- | sort; }
export -f labels
check "every photograph is labelled with its own name, as on Linux" \
  bash -c "diff <(labels '$long/linux') <(labels '$long/cmd') >/dev/null &&
           labels '$long/cmd' | iconv -f CP437 -t UTF-8 | grep -qx 'Café au lait'"
in_cmd "$long/cmd" INDEX.BAT
check "cmd.exe completes the batch of long names" says "$long/cmd" "successfully built"
check "INDEX.JPG made by cmd.exe" test -s "$long/cmd/INDEX.JPG"
(cd "$long/rasbat" && wine "$windows_bin/rasbat.exe" INDEX >out.txt 2>err.txt; echo $? >status)
check "rasbat.exe completes the same batch" status_is "$long/rasbat" 0
check "rasbat.exe and cmd.exe make the same INDEX.JPG" \
  same_file "$long/cmd/INDEX.JPG" "$long/rasbat/INDEX.JPG"

# ---------------------------------------------------------------- a failure in the middle, and a rerun
# The third photograph turns unreadable after the plan (same size and time,
# so the batch takes it for the planned one): its decoder fails, the batch
# ends in its error block with the first stamps kept; once the photograph is
# whole again, a second run makes only the rest.
fail=$work/fail
mkdir -p "$fail/photos" "$fail/run"
for name in rocket coffee chelsea camera; do cp "$photos/$name.jpg" "$fail/photos/"; done
in_cmd "$fail/run" "rasplan ..\\photos"
broken=$fail/photos/chelsea.jpg
cp -p "$broken" "$fail/whole.jpg"
head -c "$(stat -c %s "$broken")" /dev/zero >"$fail/zeros"
cp "$fail/zeros" "$broken" && touch -r "$fail/whole.jpg" "$broken"
in_cmd "$fail/run" INDEX.BAT
check "a broken photograph ends cmd.exe's run in the error block" \
  says "$fail/run" "An error occured during processing, keeping intact stamps."
check "no INDEX.JPG after the failed run" test ! -e "$fail/run/INDEX.JPG"
check "the stamps made before the failure are kept" \
  bash -c "test -f '$fail/run/CAMERA.TGS' && test ! -e '$fail/run/CHELSEA.TGS'"
cp "$fail/whole.jpg" "$broken" && touch -r "$fail/whole.jpg" "$broken"
in_cmd "$fail/run" INDEX.BAT
check "the rerun keeps the finished stamps" says "$fail/run" "CAMERA.TGS already exists"
check "the rerun completes" says "$fail/run" "successfully built"
(cd "$fail" && mkdir -p linux && cd linux && "$linux_bin/rasplan" ../photos >/dev/null &&
  "$linux_bin/rasbat" INDEX >/dev/null)
check "the rerun's INDEX.JPG is the Linux chain's" same_sheet "$fail/linux" "$fail/run"

# ---------------------------------------------------------------- a foreign DJPEG first on PATH
foreign=$work/foreign
mkdir -p "$foreign/bin" "$foreign/run"
cp "$windows_bin/raszoom.exe" "$foreign/bin/DJPEG.EXE"
(cd "$foreign/run" &&
  WINEPATH="$(windows_path "$foreign/bin");$WINEPATH" wine "$windows_bin/rasplan.exe" \
    "$(windows_path "$short/photos")" >out.txt 2>err.txt; echo $? >status)
check "rasplan.exe warns of a DJPEG on PATH that is not the suite's" \
  says "$foreign/run" "Warning: the first DJPEG on PATH is not the one beside RASPLAN"
check "and not of the suite's CJPEG" bash -c "! grep -q 'CJPEG on PATH' '$foreign/run/out.txt'"

echo "$passed passed, $failed failed"
((failed == 0))
