# What the parts of CI share: the step headings, the comparisons, the
# release's version and the folder that the parts leave their work in.
# SPDX-License-Identifier: MIT
step() { printf '\n== %s (%s)\n' "$*" "$(date -u +%T)"; }

same() { # where, what it says, what it should say
    if [ "$2" != "$3" ]; then
        printf '%s says\n%s\ninstead of\n%s\n' "$1" "$2" "$3"
        exit 1
    fi
    echo "$1: as it should"
}

version=$(sed -n 's/^project(quillhour VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
work=${QUILLHOUR_CI_WORK:?set by .ci/run}
# The release files that .ci/release makes; the later parts check them.
release=$work/one/dist

# The Debian archive that this machine's apt uses, or QUILLHOUR_MIRROR.
mirror=$(scripts/mirror)

make_chroot() { # suite; makes $work/<suite>.tar
    mmdebstrap --quiet --variant=buildd --aptopt='Acquire::Check-Valid-Until "false"' "$1" \
        "$work/$1.tar" "deb $mirror $1 main"
}
