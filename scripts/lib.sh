# What scripts/check and CI share: the heading of a step, with the time it
# starts, so that a log shows what each step cost; and clang-tidy.
# SPDX-License-Identifier: MIT
# shellcheck shell=bash
step() { printf '\n== %s (%s)\n' "$*" "$(date -u +%T)"; }

# clang-tidy by .clang-tidy's checks, with a build folder's compile
# commands: its findings and a closing line, without its progress or
# clang's counts of the warnings that no check takes.
tidy() { # build folder
    local status=0
    clang-tidy --quiet -p "$1" src/*.cpp >"$1/clang-tidy.log" 2>&1 || status=$?
    grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^\[[0-9]+/[0-9]+\] Processing file ' \
        "$1/clang-tidy.log" || true
    echo "clang-tidy $(clang-tidy --version | sed -n 's/.*LLVM version //p') on src/*.cpp, by the checks that" \
        ".clang-tidy names: $([ $status = 0 ] && echo "no findings" || echo "findings, above")"
    return $status
}
