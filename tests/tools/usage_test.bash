#!/bin/bash
# The tools' command lines: --help prints the usage on standard output and
# ends with status 0, doing nothing else; a wrong command line prints it on
# standard error and ends with status 2, also before doing anything.
#
#   tests/tools/usage_test.bash ROOT
set -uo pipefail

root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A tool that does its work instead of answering would take minutes: the
# limit is generous for an answer and short for that work.
run() {
    timeout 60 "$root/tools/$1" "${@:2}" >"$work/out" 2>"$work/err"
}

fail() {
    echo "FAILED: $*" >&2
    sed 's/^/    stdout: /' "$work/out" >&2
    sed 's/^/    stderr: /' "$work/err" >&2
    failures=$((failures + 1))
}

helped() {
    local tool=$1 status=0
    run "$@" || status=$?
    if [[ $status -ne 0 ]]; then
        fail "tools/$tool ${*:2}: status $status, not 0"
    elif ! head -n 1 "$work/out" | grep -q "^usage: .*$tool"; then
        fail "tools/$tool ${*:2}: standard output does not begin with its usage"
    elif [[ -s $work/err ]]; then
        fail "tools/$tool ${*:2}: wrote on standard error"
    fi
}

refused() {
    local tool=$1 status=0
    run "$@" || status=$?
    if [[ $status -ne 2 ]]; then
        fail "tools/$tool ${*:2}: status $status, not 2"
    elif [[ -s $work/out ]]; then
        fail "tools/$tool ${*:2}: wrote on standard output"
    elif ! grep -q "^usage: .*$tool" "$work/err"; then
        fail "tools/$tool ${*:2}: standard error shows no usage"
    fi
}

for tool in web test package benchmark fuzz install-deps check-format check-layers pbm_to_png; do
    helped "$tool" --help
    helped "$tool" -h
done

# Each tool's own wrong command lines.
refused web --bogus
refused web --serve 8000 more
refused web --serve 0
refused web --serve 65536
refused web --help --serve
refused test --bogus
refused test --help more
refused package --bogus
refused benchmark --bogus
refused benchmark --runs
refused fuzz ten
refused fuzz 10 20
refused install-deps
refused install-deps bogus
refused check-format --bogus
refused check-layers --bogus
refused check-layers "$work" more
refused check-layers "$work/none"
refused pbm_to_png
refused pbm_to_png -o

if [[ $failures -ne 0 ]]; then
    echo "$failures command lines answered wrongly" >&2
    exit 1
fi
echo "every command line answered as it should"
