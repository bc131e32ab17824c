# What scripts/check and CI share, sourced by both: the heading of a step,
# with the time it starts, so that a log shows what each step cost.
# SPDX-License-Identifier: MIT
step() { printf '\n== %s (%s)\n' "$*" "$(date -u +%T)"; }
