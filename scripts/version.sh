#!/usr/bin/env bash
# The release's version and date, for the scripts that name or date a
# release. The version has one home, CMakeLists.txt's project(); the date is
# that of the newest debian/changelog entry, as dpkg takes it for
# SOURCE_DATE_EPOCH.
#   scripts/version.sh          the version, e.g. 1.0.0
#   scripts/version.sh --epoch  the changelog's date in seconds since 1970
set -euo pipefail
cd "$(dirname "$0")/.."

case ${1:-} in
  '')
    version=$(sed -n 's/^project(vornapp VERSION \([0-9][0-9.]*\)[ )].*/\1/p' CMakeLists.txt)
    [ -n "$version" ] || { echo "version: no version in CMakeLists.txt's project()" >&2; exit 1; }
    echo "$version"
    ;;
  --epoch)
    # The trailer line of the first entry: " -- Name <address>  Date".
    date=$(sed -n '/^ -- /{s/^ -- .*>  //p;q}' debian/changelog)
    [ -n "$date" ] && date -d "$date" +%s 2>/dev/null ||
      { echo "version: debian/changelog's first entry has no date that date(1) reads: '$date'" >&2; exit 1; }
    ;;
  *) echo "usage: scripts/version.sh [--epoch]" >&2; exit 2 ;;
esac
