// The page's sections below the game's picture: "Arvio", the review of the
// game that ended last; "Tilastot", the record's statistics with their
// charts; and "Arkisto", the record's download and upload. Everything they
// show is the game's own (reviewer.js runs its rules); the page lays it out
// as headings, paragraphs, tables and SVG pictures with their text.
//
// <html data-records> says how many games the record held when last read,
// data-recorded how many ended games this page has dealt with (kept or
// not), and data-reviewed is there once a review shows.
//
// The record's rules run in the coach's module, which holds the table the
// review and the luck and loss need. Where the page has it (the coach's
// switch was on) the review and the statistics show at once; otherwise a
// button fetches the module and its table, so that with the switch off the
// page fetches nothing of the coach unless the player asks for it. The
// record itself is kept without it (records.js).

import * as records from "./records.js";
import {TooLarge, reviewer} from "./reviewer.js";

const Svg = "http://www.w3.org/2000/svg";

function element(name, properties = {}, ...children) {
    const made = document.createElement(name);
    Object.assign(made, properties);
    made.append(...children);
    return made;
}

function svgElement(name, attributes = {}, ...children) {
    const made = document.createElementNS(Svg, name);
    for (const [attribute, value] of Object.entries(attributes)) {
        made.setAttribute(attribute, String(value));
    }
    made.append(...children);
    return made;
}

function reasonOf(exception) {
    return exception?.why || exception?.message || exception?.name || String(exception);
}

// A table with a caption, its column heads, and rows of cells; the first
// cell of a row heads it where rowHeads is set.
function table(caption, heads, rows, {rowHeads = false} = {}) {
    const head = element(
        "tr",
        {},
        ...heads.map(text => element("th", {scope: "col", textContent: text})),
    );
    const body = rows.map(cells =>
        element(
            "tr",
            {},
            ...cells.map((text, index) =>
                rowHeads && index === 0
                    ? element("th", {scope: "row", textContent: String(text)})
                    : element("td", {textContent: String(text)}),
            ),
        ),
    );
    return element(
        "table",
        {},
        element("caption", {textContent: caption}),
        element("thead", {}, head),
        element("tbody", {}, ...body),
    );
}

// A picture of SVG that a reader reads as one image: its name (title) and
// a description, both text of the picture.
function picture(id, title, description, width, height, ...shapes) {
    return svgElement(
        "svg",
        {
            role: "img",
            viewBox: `0 0 ${width} ${height}`,
            "aria-labelledby": `${id}-title ${id}-desc`,
            class: "chart",
        },
        svgElement("title", {id: `${id}-title`}, title),
        svgElement("desc", {id: `${id}-desc`}, description),
        ...shapes,
    );
}

// The histogram of final scores: a bar for each range the statistics give.
function histogram(bars) {
    const width = 480;
    const height = 200;
    const base = 170;
    const most = Math.max(1, ...bars.map(bar => bar.count));
    const step = width / bars.length;
    const shapes = bars.flatMap((bar, index) => {
        const barHeight = ((base - 20) * bar.count) / most;
        const x = index * step;
        return [
            svgElement("rect", {
                x: x + 2,
                y: base - barHeight,
                width: Math.max(1, step - 4),
                height: barHeight,
                fill: "currentColor",
            }),
            svgElement(
                "text",
                {x: x + step / 2, y: base - barHeight - 4, "text-anchor": "middle"},
                String(bar.count),
            ),
            svgElement(
                "text",
                {x: x + step / 2, y: base + 16, "text-anchor": "middle", class: "small"},
                bar.range,
            ),
        ];
    });
    const description = bars.map(bar => `${bar.range}: ${bar.count}`).join("; ");
    return picture(
        "histogram",
        "Loppusummat",
        `Pelien määrä loppusumman mukaan. ${description}.`,
        width,
        height,
        svgElement("line", {x1: 0, y1: base, x2: width, y2: base, stroke: "currentColor"}),
        ...shapes,
    );
}

// The loss of each of the latest games, oldest first, as a line.
function lossLine(losses) {
    const width = 480;
    const height = 180;
    const top = 10;
    const base = 160;
    // The top of the scale: the highest loss, or 1 where every game lost less.
    const highest = losses.reduce((high, loss) => (loss.value > high.value ? loss : high));
    const most = Math.max(1, highest.value);
    const step = losses.length > 1 ? width / (losses.length - 1) : 0;
    const points = losses
        .map((loss, index) => {
            const x = losses.length > 1 ? index * step : width / 2;
            const y = base - ((base - top) * loss.value) / most;
            return `${x.toFixed(1)},${y.toFixed(1)}`;
        })
        .join(" ");
    const shapes = [
        svgElement("line", {x1: 0, y1: base, x2: width, y2: base, stroke: "currentColor"}),
        // The scale: the highest loss at the top, none at the base.
        svgElement("text", {x: 2, y: base + 14, class: "small"}, "0"),
        svgElement(
            "text",
            {x: 2, y: top + 12 + (base - top) * (1 - highest.value / most)},
            highest.shown,
        ),
        svgElement("polyline", {
            points,
            fill: "none",
            stroke: "currentColor",
            "stroke-width": 2,
        }),
    ];
    if (losses.length === 1) {
        const [x, y] = points.split(",");
        shapes.push(svgElement("circle", {cx: x, cy: y, r: 3, fill: "currentColor"}));
    }
    const shown = losses.map(loss => loss.shown).join("; ");
    return picture(
        "losses",
        "Menetys peleittäin",
        `${losses.length} viimeisintä peliä, vanhin ensin: ${shown}.`,
        width,
        height,
        ...shapes,
    );
}

export class Archive {
    // parts: the elements of index.html's sections. game:
    // {recordModuleAtHand(), the record's module with the coach's table
    // where the page has it, else null; tableAtHand(), whether the page has
    // the coach's table (the record's module then comes at once);
    // recordModule(), resolving with it, fetched where it has not come, or
    // rejecting with why; say(text), said in the page's live region after
    // what it holds}.
    constructor(parts, game) {
        this.parts = parts;
        this.game = game;
        this.made = null;
        // The line of the game that ended last, and what its review shows.
        this.lastLine = null;
        this.moduleLoading = null;
        // The sections end on a whole CSS pixel, where the page's scrolling
        // ends: nothing of them lies past it.
        new ResizeObserver(() => this.fitHeight()).observe(parts.root);
        parts.download.addEventListener("click", () => this.download());
        parts.upload.addEventListener("change", () => this.upload());
        this.refresh();
    }

    // The reviewer where the page has the record's module, else null.
    reviewer() {
        const at = this.game.recordModuleAtHand();
        if (at && this.made?.module !== at) {
            this.made = {module: at, reviewer: reviewer(at)};
        }
        return at ? this.made.reviewer : null;
    }

    // The reviewer, the record's module fetched first where it is not here.
    async withTable() {
        if (!this.reviewer()) {
            this.moduleLoading ??= this.game.recordModule().finally(() => {
                this.moduleLoading = null;
            });
            await this.moduleLoading;
        }
        const made = this.reviewer();
        if (!made) {
            throw new Error("oppaan moduuli ei tullut");
        }
        return made;
    }

    // The reviewer where the page has the coach's table, the record's
    // module fetched first where it has not come; else, or where it could
    // not be had (said on the console), null.
    async reviewerWithTable() {
        if (!this.reviewer() && this.game.tableAtHand()) {
            await this.withTable().catch(exception => {
                console.warn(`jatsi: arkiston moduulia ei saatu (${reasonOf(exception)})`);
            });
        }
        return this.reviewer();
    }

    // The sections as the record stands: the statistics, and the
    // download while it holds a game. A record that cannot be read leaves
    // the statistics as they were shown, and says why.
    async refresh() {
        this.parts.root.hidden = false;
        let kept;
        try {
            kept = await records.lines();
        } catch (exception) {
            // A game not kept has said so already, for the same reason.
            if (!this.parts.notice.textContent) {
                this.notice(`Pelien arkistoa ei voitu lukea: ${reasonOf(exception)}.`);
            }
            return;
        }
        this.parts.download.disabled = kept.length === 0;
        document.documentElement.dataset.records = String(kept.length);
        const made = kept.length > 0 ? await this.reviewerWithTable() : this.reviewer();
        if (made) {
            this.showStatistics(made.statistics(kept));
        } else if (kept.length > 0) {
            const section = this.parts.statistics;
            this.askForTable(section.querySelector(".body"), "Näytä tilastot", () =>
                this.reviewLast(),
            );
            section.hidden = false;
        }
    }

    fitHeight() {
        const root = this.parts.root;
        root.style.minHeight = "";
        const {top, height} = root.getBoundingClientRect();
        const start = top + scrollY;
        root.style.minHeight = `${Math.ceil(start + height) - start}px`;
    }

    notice(text) {
        this.parts.notice.textContent = text;
        this.parts.notice.hidden = !text;
    }

    // A game has ended: its line is kept, then reviewed and counted.
    async recorded(line) {
        this.lastLine = line;
        this.notice("");
        try {
            await records.keep(line);
        } catch (exception) {
            const failure = records.failureOf(exception);
            const text = `Peliä ei tallennettu arkistoon: ${failure.why}.`;
            this.notice(text);
            this.game.say(text);
        }
        await this.refresh();
        const review = (await this.reviewerWithTable())?.review(line);
        if (review) {
            this.showReview(review);
        } else {
            this.askForTable(this.parts.review.querySelector(".body"), "Arvioi peli", () =>
                this.reviewLast(),
            );
            this.parts.review.hidden = false;
        }
        document.documentElement.dataset.recorded = String(
            Number(document.documentElement.dataset.recorded ?? 0) + 1,
        );
    }

    // In body, a button that fetches the table and then does then().
    askForTable(body, caption, then) {
        const button = element("button", {type: "button", textContent: caption});
        const said = element("p", {});
        button.addEventListener("click", async () => {
            button.disabled = true;
            said.textContent = "Oppaan taulukko latautuu…";
            try {
                await this.withTable();
            } catch (exception) {
                said.textContent = `Taulukkoa ei saatu: ${reasonOf(exception)}.`;
                button.disabled = false;
                return;
            }
            await then();
        });
        body.replaceChildren(
            element(
                "p",
                {},
                "Arvio ja tilastot tarvitsevat oppaan ja sen taulukon (noin 1,1 Mt), jotka haetaan tästä.",
            ),
            button,
            said,
        );
    }

    async reviewLast() {
        const made = await this.withTable();
        if (this.lastLine !== null) {
            this.showReview(made.review(this.lastLine));
        }
        this.showStatistics(made.statistics(await records.lines().catch(() => [])));
    }

    showReview(review) {
        const section = this.parts.review;
        const body = section.querySelector(".body");
        const shown = [element("p", {textContent: review.heading})];
        if (review.none) {
            shown.push(element("p", {textContent: review.none}));
        } else {
            for (const line of review.account) {
                shown.push(element("p", {textContent: line}));
            }
            shown.push(
                element("p", {textContent: review.adjusted}),
                element("p", {textContent: review.perDecision}),
                element("p", {}, "Arvosana: ", element("strong", {textContent: review.rating})),
            );
            for (const list of [review.luckiest, review.unluckiest]) {
                shown.push(
                    table(
                        list.title,
                        ["Heitto", "Nopat", "Vaikutus"],
                        list.throws.map(row => [row.when, row.dice, row.amount]),
                        {rowHeads: true},
                    ),
                );
            }
            shown.push(
                table(
                    review.decisions.title,
                    ["Heitto", "Nopat", "Tehty", "Paras", "Menetys", "Merkki"],
                    review.decisions.rows.map(row => [
                        row.when,
                        row.dice,
                        row.done,
                        row.best || "(paras)",
                        row.lost,
                        row.mark,
                    ]),
                    {rowHeads: true},
                ),
            );
        }
        body.replaceChildren(...shown);
        section.hidden = false;
        document.documentElement.dataset.reviewed = "";
    }

    showStatistics(statistics) {
        const section = this.parts.statistics;
        const body = section.querySelector(".body");
        const shown = statistics.lines.map(line => element("p", {textContent: line}));
        if (statistics.figures.length > 0) {
            shown.push(
                table(
                    "Tunnusluvut",
                    ["Luku", "Arvo"],
                    statistics.figures.map(figure => [figure.name, figure.value]),
                    {rowHeads: true},
                ),
                histogram(statistics.bars),
                table(
                    "Loppusummat",
                    ["Loppusumma", "Pelejä"],
                    statistics.bars.map(bar => [bar.range, bar.count]),
                    {rowHeads: true},
                ),
            );
        }
        if (statistics.windows.length > 0) {
            shown.push(
                table(
                    "Tuuri ja menetys",
                    ["Pelit", "Pelejä", "Tuuri", "Menetys"],
                    statistics.windows.map(window => [
                        window.title,
                        window.games,
                        window.luck,
                        window.loss,
                    ]),
                    {rowHeads: true},
                ),
                element("p", {textContent: `Menetyksen suunta: ${statistics.trend}`}),
                lossLine(statistics.losses),
                element(
                    "details",
                    {},
                    element("summary", {textContent: "Menetykset taulukkona"}),
                    table(
                        "Menetys peleittäin",
                        ["Peli", "Menetys"],
                        statistics.losses.map((loss, index) => [index + 1, loss.shown]),
                        {rowHeads: true},
                    ),
                ),
            );
        }
        body.replaceChildren(...shown);
        if (statistics.noTable && statistics.games > 0) {
            const rest = element("div", {});
            body.append(element("p", {textContent: statistics.noTable}), rest);
            this.askForTable(rest, "Laske tuuri ja menetys", () => this.reviewLast());
        }
        section.hidden = false;
    }

    // The record as a file in the desktop's export format.
    async download() {
        try {
            const made = await this.withTable();
            const exported = made.exportFile(await records.lines());
            const url = URL.createObjectURL(
                new Blob([exported.file], {type: "application/x-ndjson"}),
            );
            const link = element("a", {href: url, download: "jatsi-pelit.jsonl"});
            document.body.append(link);
            link.click();
            link.remove();
            setTimeout(() => URL.revokeObjectURL(url), 60_000);
            this.said(`Arkisto ladattu: ${exported.said}`);
        } catch (exception) {
            this.said(`Arkistoa ei voitu ladata: ${reasonOf(exception)}.`);
        }
    }

    // A file chosen for the upload: its new games added, or the file refused
    // with why, nothing changed.
    async upload() {
        const [file] = this.parts.upload.files;
        if (!file) {
            return;
        }
        this.parts.upload.value = "";
        let bytes;
        try {
            bytes = new Uint8Array(await file.arrayBuffer());
        } catch (exception) {
            this.said(`Tiedostoa ei tuotu: sitä ei voitu lukea (${reasonOf(exception)}).`);
            return;
        }
        let made;
        try {
            made = await this.withTable();
        } catch (exception) {
            this.said(`Tiedostoa ei tuotu: ${reasonOf(exception)}. Arkisto on ennallaan.`);
            return;
        }
        let outcome;
        try {
            outcome = await records.addAfterReading(kept => {
                let checked;
                try {
                    checked = made.importCheck(kept, bytes);
                } catch (exception) {
                    if (exception instanceof TooLarge) {
                        return {refused: "tiedosto on liian suuri"};
                    }
                    throw exception;
                }
                if (checked.refused) {
                    return checked;
                }
                return {...checked, add: checked.lines.split("\n").filter(line => line !== "")};
            });
        } catch (exception) {
            this.said(
                `Tiedostoa ei tuotu: ${records.failureOf(exception).why}. Arkisto on ennallaan.`,
            );
            return;
        }
        if (outcome.refused) {
            this.said(`Tiedostoa ei tuotu: ${outcome.refused}. Arkisto on ennallaan.`);
            return;
        }
        this.said(outcome.said);
        await this.refresh();
    }

    // What the download or the upload did, shown and said.
    said(text) {
        this.parts.said.textContent = text;
        this.game.say(text);
    }
}
