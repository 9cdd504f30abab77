// The statistics and the rows both halves of tools/benchmark print.
import assert from "node:assert/strict";
import {test} from "node:test";
import {count, formatRow, ratio, stats} from "./table.mjs";

const upTo = n => Array.from({length: n}, (_, i) => i + 1);

test("the median is the middle value, or the mean of the middle two", () => {
    assert.equal(stats([0.3, 0.1, 0.2]).median, 0.2);
    assert.equal(stats([4, 1, 3, 2]).median, 2.5);
    assert.equal(stats([7]).median, 7);
});

test("values are ordered as numbers, not as texts, and the input is left as it was", () => {
    const values = [10, 9, 100, 2];
    assert.deepEqual(stats(values), {median: 9.5, min: 2, max: 100, p90: 100});
    assert.deepEqual(values, [10, 9, 100, 2]);
});

test("the 90th percentile is the value of nearest rank ceil(0.9 n)", () => {
    for (const [n, rank] of [
        [1, 1],
        [5, 5],
        [9, 9],
        [10, 9],
        [11, 10],
        [20, 18],
        [21, 19],
        [50, 45],
        [100, 90],
        [101, 91],
    ]) {
        assert.equal(stats(upTo(n).reverse()).p90, rank, `n = ${n}`);
    }
});

test("no values is an error, not a row of NaN", () => {
    assert.throws(() => stats([]), /no values/);
});

test("a ratio has two decimals, and none against nothing", () => {
    assert.equal(ratio(48.091, 55.652), "0.86");
    assert.equal(ratio(15872, 13926), "1.14");
    assert.equal(ratio(1, 0), "-");
});

test("counts are whole numbers from 1", () => {
    assert.equal(count({runs: "11"}, "runs"), 11);
    for (const text of ["0", "-3", "2.5", "many", ""]) {
        assert.throws(() => count({runs: text}, "runs"), /--runs .* is not a count/, text);
    }
});

test("rows keep their columns, and a wide value pushes the rest along", () => {
    assert.equal(
        formatRow("figure", "game", "bare", "ratio", "target", "verdict"),
        "figure                                               game         bare   ratio  target       verdict",
    );
    assert.equal(
        formatRow(
            "start-up, exec to first present (median of 5)",
            "48.091 ms",
            "55.652 ms",
            "0.86",
            "<= 1.2x bare",
            "met",
        ),
        "start-up, exec to first present (median of 5)    48.091 ms    55.652 ms    0.86  <= 1.2x bare met",
    );
    assert.equal(
        formatRow("  min / max", "47.628/49.305", "52.387/63.396"),
        "  min / max                                  47.628/49.305 52.387/63.396                       ",
    );
});
