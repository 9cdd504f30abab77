// What the kernel keeps about a process in /proc, read from outside, so the
// process under measurement is asked nothing.
import {execFileSync} from "node:child_process";
import {readFileSync, readdirSync} from "node:fs";

// Clock ticks a second, the unit of utime and stime.
export const clockTicks = () => Number(execFileSync("getconf", ["CLK_TCK"], {encoding: "utf8"}));

// A process's CPU time, or null once it is gone: utime + stime in clock
// ticks, and each thread's time on a CPU in ns and its context switches
// (each a wakeup of a thread that sleeps), by thread id. The command name
// in /proc/PID/stat may hold blanks and brackets, so the fields are
// counted after its last bracket.
export function cpuTime(pid) {
    try {
        const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
        const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
        const threads = new Map();
        for (const tid of readdirSync(`/proc/${pid}/task`)) {
            const task = `/proc/${pid}/task/${tid}`;
            const ns = Number(readFileSync(`${task}/schedstat`, "utf8").split(" ")[0]);
            const switches = readFileSync(`${task}/status`, "utf8")
                .match(/ctxt_switches:\s*\d+/g)
                .reduce((sum, line) => sum + Number(line.split(/\s+/)[1]), 0);
            threads.set(Number(tid), {ns, switches});
        }
        return {ticks: Number(fields[11]) + Number(fields[12]), threads};
    } catch {
        return null;
    }
}

// A field of /proc/PID/status as its first word ("VmHWM" gives the KiB),
// or null when the process or the field is not there.
export function statusField(pid, name) {
    try {
        const line = readFileSync(`/proc/${pid}/status`, "utf8")
            .split("\n")
            .find(text => text.startsWith(`${name}:`));
        return line === undefined
            ? null
            : line
                  .slice(name.length + 1)
                  .trim()
                  .split(/\s+/)[0];
    } catch {
        return null;
    }
}
