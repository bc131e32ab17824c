# What the parts of CI share: step headings, a comparison, the version,
# the ordinary user, the work folder and the release files made there.
# SPDX-License-Identifier: MIT
step() { printf '\n== %s (%s)\n' "$*" "$(date -u +%T)"; }

same() { # what, what it says, what it should say
    [ "$2" = "$3" ] || { printf '%s says\n%s\ninstead of\n%s\n' "$1" "$2" "$3"; exit 1; }
    echo "$1: as it should"
}

version=$(sed -n 's/^project(quillhour VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
user=quillhour-ci
work=${QUILLHOUR_CI_WORK:?set by .ci/run}
# The release files, which .ci/release makes first; the recipes build them.
release=$work/one/dist
