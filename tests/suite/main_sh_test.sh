#!/usr/bin/env bash
# scripts/main.sh empties only a run directory that it made itself: a folder of
# the user's, or a file, named in RAS_RUN_DIR is refused and left untouched.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The real script refuses before it installs or builds anything.
mkdir "$work/mine"
echo "my notes" >"$work/mine/notes.txt"
echo "a file" >"$work/file"
ln -s "$work/mine" "$work/link"
for target in "$work/mine" "$work/file" "$work/link"; do
  before=$(cd "$work" && find . -printf '%p %s\n' | sort)
  output=$(RAS_RUN_DIR=$target RAS_BUILD_DIR=no-such-build "$repo/scripts/main.sh" 2>&1)
  status=$?
  after=$(cd "$work" && find . -printf '%p %s\n' | sort)
  [[ $status -ne 0 ]] || fail "$target: exit code 0"
  [[ $output == *"$target exists and was not made by main.sh; it is left as it is."* ]] ||
    fail "$target: message: $output"
  [[ $before == "$after" ]] || fail "$target: changed"
done
[[ $(cat "$work/mine/notes.txt") == "my notes" ]] || fail "notes.txt changed"
[[ ! -e $repo/no-such-build ]] || fail "a build was started"

# A directory main.sh made is emptied and marked again; a missing one is made.
source "$repo/scripts/run_dir.sh"
prepare_run_dir "$work/new" || fail "a new directory was refused"
[[ -f $work/new/$run_dir_mark ]] || fail "the new directory has no mark"
echo "stale" >"$work/new/INDEX.JPG"
prepare_run_dir "$work/new" || fail "a marked directory was refused"
[[ ! -e $work/new/INDEX.JPG && -f $work/new/$run_dir_mark ]] || fail "the marked directory was not emptied"
prepare_run_dir "$work/mine" 2>/dev/null && fail "prepare_run_dir took an unmarked directory"
[[ -f $work/mine/notes.txt ]] || fail "prepare_run_dir touched an unmarked directory"

if ((failures == 0)); then echo "main.sh run directory: all cases passed"; fi
exit $((failures != 0))
