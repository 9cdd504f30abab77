#!/bin/bash
# tools/check-layers on copies of the core and the hosts: the copy as it is
# passes; each include or link planted against the order fails, with a
# reason that names the file and the line.
#
#   tests/tools/layers_test.bash ROOT
set -uo pipefail

root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
folders=(platform display state rules strategy screen speech scoring highscores coach game hosts)

fail() {
    echo "FAILED: $*" >&2
    sed 's/^/    stderr: /' "$work/err" >&2
    failures=$((failures + 1))
}

fresh_copy() {
    rm -rf "$work/tree"
    mkdir "$work/tree"
    (cd "$root" && cp -R "${folders[@]}" "$work/tree/")
}

check() {
    timeout 60 "$root/tools/check-layers" "$work/tree" >"$work/out" 2>"$work/err"
}

# The first line of a file, or a new file.
plant() {
    local file=$work/tree/$1 text=$2
    mkdir -p "$(dirname "$file")"
    if [[ -f $file ]]; then
        sed -i "1i $text" "$file"
    else
        printf '%s\n' "$text" >"$file"
    fi
}

fresh_copy
if ! check; then
    fail "the copy as it is: check-layers failed"
elif [[ -s $work/err || -s $work/out ]]; then
    fail "the copy as it is: check-layers passed but wrote something"
fi

# file | planted line | what check-layers must say
cases=(
    # The solver reaching for the menu step's constants, as it once did.
    'strategy/values.cpp|#include "scoring/choice.h"|^check-layers: strategy/values\.cpp:1: includes scoring/choice\.h: strategy/ stands below scoring/'
    'state/game.h|#include <screen/services.h>|^check-layers: state/game\.h:1: includes screen/services\.h: state/ stands below screen/'
    # speech/ includes screen/ already.
    'screen/services.h|#include "speech/mirror.h"|^check-layers: screen/services\.h:1: screen/ and speech/ include each other \(also speech/'
    'coach/texts.h|#include "../game/turn.h"|^check-layers: coach/texts\.h:1: includes \.\./game/turn\.h: an include by a relative path'
    'rules/CMakeLists.txt|target_link_libraries(jatsi_rules PUBLIC jatsi_scoring)|^check-layers: rules/CMakeLists\.txt:1: links jatsi_scoring: rules/ stands below scoring/'
    'observers/observer.h|#include "state/game.h"|^check-layers: observers/: holds source but has no place in the order'
    'game/turn.cpp|#include "hosts/key_queue.h"|^check-layers: game/turn\.cpp:1: includes hosts/key_queue\.h: the game.s folders include no host'
)
for entry in "${cases[@]}"; do
    IFS='|' read -r file text reason <<<"$entry"
    fresh_copy
    plant "$file" "$text"
    status=0
    check || status=$?
    if [[ $status -ne 1 ]]; then
        fail "$file planted with $text: status $status, not 1"
    elif ! grep -qE "$reason" "$work/err"; then
        fail "$file planted with $text: no line matches $reason"
    fi
done

# In a checkout of its own, a file not yet added counts as well.
if command -v git >/dev/null; then
    fresh_copy
    git -C "$work/tree" init -q
    plant screen/new_view.h '#include "game/turn.h"'
    status=0
    check || status=$?
    if [[ $status -ne 1 ]] || ! grep -q '^check-layers: screen/new_view\.h:1: includes game/turn\.h' "$work/err"; then
        fail "an untracked upward include in a checkout: status $status"
    fi
fi

if [[ $failures -ne 0 ]]; then
    echo "$failures failures" >&2
    exit 1
fi
