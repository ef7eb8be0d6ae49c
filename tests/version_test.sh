#!/usr/bin/env bash
# The suite's version as each place that ships it says it: rasplan's banner,
# the header of every manual page, the newest entry of the change log and the
# Debian package's version. All must be the version the build was given.
#   tests/version_test.sh <version> <rasplan> <CPackConfig.cmake> <changelog.gz> <page.1.gz>...
set -uo pipefail
version=$1
rasplan=$2
cpack_config=$3
changelog=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# differs WHAT FOUND EXPECTED
differs() {
  echo "$1 says \"$2\", not \"$3\""
  failed=1
}

# The banner: a blank line, then "RASPLAN <version>"; /? prints it before the help.
banner=$(cd "$work" && "$rasplan" '/?' </dev/null | sed -n 2p | tr -d '\r')
[[ $banner == "RASPLAN $version" ]] || differs "rasplan's banner" "$banner" "RASPLAN $version"

# .TH NAME SECTION DATE "rasindex <version>" "User Commands"
for page in "$@"; do
  header=$(gzip -dc "$page" | sed -n 's/^\.TH [A-Z]* 1 [0-9-]* "\([^"]*\)".*/\1/p')
  [[ $header == "rasindex $version" ]] || differs "$(basename "$page")" "$header" "rasindex $version"
done

# The first line of a Debian change log: rasindex (<version>) distribution; urgency=...
newest=$(gzip -dc "$changelog" | sed -n '1s/^rasindex (\([^)]*\)).*/\1/p')
[[ $newest == "$version" ]] || differs "the change log's newest entry" "$newest" "$version"

package=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$cpack_config")
[[ $package == "$version" ]] || differs "the package" "$package" "$version"

((failed == 0)) && echo "rasplan, $# manual pages, the change log and the package all say $version"
exit $failed
