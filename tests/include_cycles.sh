#!/usr/bin/env bash
# Fails when the files of one folder include each other in a circle, of any
# length. A header and the .cpp of the same name are one node (a.cpp including
# b.h and b.cpp including a.h is a circle of two); an include of a header of
# the same folder is an edge. tsort finds the circles.
#   tests/include_cycles.sh <source root> [folder...] [--except folder...]
#   (default: every folder of the tree that holds a .cpp or .h file; the
#   folders after --except are left out)
set -uo pipefail
cd "$1" || exit 1
shift
folders=()
left_out=()
while (($#)) && [[ $1 != --except ]]; do
  folders+=("$1")
  shift
done
if (($#)); then
  shift
  left_out=("$@")
fi
if ((${#folders[@]} == 0)); then
  mapfile -t folders < <(find . -path ./build\* -prune -o -path ./.\* -prune -o \
    \( -name '*.cpp' -o -name '*.h' \) -printf '%h\n' | sed 's|^\./||' | sort -u)
fi
for out in "${left_out[@]}"; do
  for i in "${!folders[@]}"; do [[ ${folders[i]} == "$out" ]] && unset 'folders[i]'; done
done

# The edges "node header" of one folder, a node's include of itself left out.
edges() {
  local folder=$1 file node target
  for file in "$folder"/*.cpp "$folder"/*.h; do
    [[ -e $file ]] || continue
    node=$(basename "${file%.*}")
    while read -r target; do
      [[ $target == "$node" ]] || echo "$node $target"
    done < <(sed -n "s|^#include \"$folder/\([^/\"]*\)\.h\".*|\1|p" "$file")
  done
}

failed=0
for folder in "${folders[@]}"; do
  if ! loop=$(edges "$folder" | tsort 2>&1 >/dev/null); then
    echo "$folder: files include each other in a circle:"
    echo "$loop" | sed -n 's/^tsort: \([^ ]*\)$/  \1/p'
    failed=1
  fi
done
((failed == 0)) && echo "${#folders[@]} folders without an include circle"
exit $failed
