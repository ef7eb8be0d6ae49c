#!/usr/bin/env bash
# Renders each manual page as man does for a reader and fails on any warning
# of the formatter, or on a page that lacks one of the sections a reader
# looks for.
#   tests/manual_pages_test.sh page.1...
set -uo pipefail
sections=(NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" ENVIRONMENT EXAMPLES "SEE ALSO")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for page in "$@"; do
  name=$(basename "$page")
  if ! MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$work/out" 2>"$work/err"; then
    echo "$name: man failed"
    failed=1
  fi
  if [[ -s $work/err ]]; then
    echo "$name: warnings:"
    cat "$work/err"
    failed=1
  fi
  for section in "${sections[@]}"; do
    grep -qx "$section" "$work/out" || { echo "$name: no section $section"; failed=1; }
  done
done
((failed == 0)) && echo "$# pages render without warnings"
exit $failed
