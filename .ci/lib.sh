# What the parts of CI share: scripts/lib.sh, a comparison, a failed
# step's own log, the version, the user, the work folder, the release.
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
    printf '\n--- %s: the first line to name an error, and the end\n' "$1"
    grep -n -m1 -B5 -A40 -E 'CMake Error|error:|\*\*\*|FAILED|^E: ' "$1" || true
    tail -40 "$1"
}

version=$(scripts/version)
user=quillhour-ci
work=${QUILLHOUR_CI_WORK:?set by .ci/run}
# The release files, which .ci/release makes first; the recipes build them.
release=$work/one/dist
