# What the parts of CI share: step headings (scripts/lib.sh's), a
# comparison, a failed step's own log, the version, the ordinary user, the
# work folder and the release files made there.
# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034 # the scripts that source it read its variables
. scripts/lib.sh # step

same() { # what, what it says, what it should say
    [ "$2" = "$3" ] || { printf '%s says\n%s\ninstead of\n%s\n' "$1" "$2" "$3"; exit 1; }
    echo "$1: as it should"
}

# Where a step keeps its own log (sbuild's .build, rpmbuild's, makepkg's),
# the reason for a failure is in there, not in the step's last words: the
# first line that names an error, with what led up to it, and the end.
show_log() { # log
    local first
    first=$(grep -n -m1 -E 'CMake Error|error:|\*\*\*|FAILED|^E: ' "$1" | cut -d: -f1)
    if [ -n "$first" ]; then
        printf '\n--- %s, from line %d: the first to name an error\n' "$1" "$first"
        sed -n "$((first > 5 ? first - 5 : 1)),$((first + 40))p" "$1"
    fi
    printf '\n--- %s, its last 40 lines\n' "$1"
    tail -40 "$1"
}

version=$(scripts/version)
user=quillhour-ci
work=${QUILLHOUR_CI_WORK:?set by .ci/run}
# The release files, which .ci/release makes first; the recipes build them.
release=$work/one/dist
