# Phases of a script, each one line with its time; what the tools print goes
# to a log of its own under build/logs, which a failed phase names.
#
#   source "$root/tools/lib/phases.bash"
#   phase NAME COMMAND...    runs COMMAND, prints "PROGRAM: NAME passed 3s"
#
# Needs root and program set by the script. A failed phase prints where its
# log is and the log's last lines, and returns the command's status.
# shellcheck shell=bash disable=SC2154 # root and program are the sourcing script's

phase_logs=$root/build/logs
mkdir -p "$phase_logs"

phase() {
    local name=$1
    shift
    local log=$phase_logs/${program##*/}-$name.log
    local began=$SECONDS
    local status=0
    "$@" >"$log" 2>&1 || status=$?
    local took=$((SECONDS - began))
    if [[ $status -eq 0 ]]; then
        printf '%s: %-22s passed  %5ds\n' "$program" "$name" "$took"
        return 0
    fi
    printf '%s: %-22s FAILED  %5ds   (log: %s)\n' "$program" "$name" "$took" \
        "${log#"$root"/}" >&2
    tail -n "${PHASE_TAIL_LINES:-15}" "$log" | sed 's/^/    /' >&2
    return "$status"
}
