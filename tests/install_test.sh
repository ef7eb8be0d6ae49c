#!/usr/bin/env bash
# Installs the suite into a temporary prefix and makes an index image of two
# photographs from there, with the prefix's bin as the whole PATH and an
# otherwise empty environment: the installed programs need nothing else.
#   tests/install_test.sh <cmake> <build-dir> <make_photo>
set -euo pipefail
cmake=$1
build=$2
make_photo=$3

fail() {
  echo "FAILED: $*"
  exit 1
}

# The batch file holds the photographs' DOS names, so the work directory's path
# must keep its DOS name from planning to the end of the run: 8.3 names only.
root=${TMPDIR:-/tmp}/RASINST
work=$root/I$$
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log"
  fail "cmake --install"
}

programs=(rasplan raszoom raspaste raslabel rasbat rasdjpeg rascjpeg)
for program in "${programs[@]}"; do
  [[ -x $prefix/bin/$program ]] || fail "bin/$program not installed"
  [[ -f $prefix/share/man/man1/$program.1.gz ]] || fail "man1/$program.1.gz not installed"
done
[[ -z $(ls "$prefix/bin" | grep -vxF -f <(printf '%s\n' "${programs[@]}")) ]] ||
  fail "bin holds more than the programs: $(ls "$prefix/bin")"
for doc in README.md copyright changelog.gz docs/pipeline.md docs/index-example.jpg; do
  [[ -f $prefix/share/doc/rasindex/$doc ]] || fail "share/doc/rasindex/$doc not installed"
done

mkdir "$work/photos" "$work/run"
"$make_photo" "$work/photos/one.jpg" 640 480 1
"$make_photo" "$work/photos/two.jpg" 480 640 2 grey

# run STEP program words...: runs the program as found through PATH alone, its
# console lines (line ends made plain) in $work/STEP.log; fails unless it ends
# with exit code 0.
cd "$work/run"
run() {
  local step=$1
  shift
  local code=0
  env -i PATH="$prefix/bin" "$@" </dev/null | tr -d '\r' >"$work/$step.log" || code=$?
  ((code == 0)) || { cat "$work/$step.log"; fail "$* ended with $code"; }
}

run plan rasplan /D- ../photos
[[ $(tail -n 1 "$work/plan.log") == Ok. ]] || { cat "$work/plan.log"; fail "rasplan: no Ok."; }
run batch rasbat INDEX
grep -qxF "*** Ready, index image successfully built ***" "$work/batch.log" ||
  { cat "$work/batch.log"; fail "rasbat INDEX: the batch did not finish"; }
[[ $(head -c 3 INDEX.JPG | od -An -tx1 | tr -d ' ') == ffd8ff ]] || fail "INDEX.JPG is no JPEG file"
run cleanup rasbat CLEANUP
[[ $(ls) == INDEX.JPG ]] || fail "left after CLEANUP: $(ls)"
echo "installed into $prefix, INDEX.JPG made from there"
