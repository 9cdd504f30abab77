// What both halves of tools/benchmark share, the window's measurement
// (window/measure.mjs) and the page's (web/measure.mjs): their counts, the
// statistics of their figures and the table they print them in.

// A count given as an option: a whole number of at least 1.
export function count(options, name) {
    const value = Number(options[name]);
    if (!Number.isInteger(value) || value < 1) {
        throw new Error(`--${name} '${options[name]}' is not a count`);
    }
    return value;
}

// The median (of an even count, the mean of the middle two), the least and
// the greatest value, and the 90th percentile by nearest rank: the smallest
// value that at least 90 % of the values do not exceed. The rank is
// reckoned in whole numbers, so no rounding of 0.9 n can move it.
export function stats(values) {
    if (values.length === 0) {
        throw new Error("no values to take statistics of");
    }
    const v = [...values].sort((a, b) => a - b);
    const n = v.length;
    const median = n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, min: v[0], max: v[n - 1], p90: v[Math.ceil((n * 9) / 10) - 1]};
}

export const ms = value => value.toFixed(3);
export const ratio = (a, b) => (b > 0 ? (a / b).toFixed(2) : "-");
export const met = ok => (ok ? "met" : "NOT met");

// One line of the table: the figure, the game's value, the bare program's,
// their ratio, the target and the verdict. A value wider than its column
// pushes the rest to the right rather than being cut.
export const formatRow = (figure, game = "", bare = "", r = "", target = "", verdict = "") =>
    `${figure.padEnd(44)} ${game.padStart(12)} ${bare.padStart(12)} ${r.padStart(7)}  ` +
    `${target.padEnd(12)} ${verdict}`;
export const row = (...columns) => console.log(formatRow(...columns));
export const header = () => row("figure", "game", "bare", "ratio", "target", "verdict");

// Progress, on the standard error.
export const note = text => console.error(`== tools/benchmark: ${text}`);
