// The screen as a screen reader walks it: the game's own data of each wait
// (hosts/web/mirror_json.h) as tables and lists in the application around
// the canvas, seen by no one, updated in place at every wait and change so
// that a reader's place in them holds. Every text comes from the game, the
// names of the parts and their columns too; this module only lays them out.
// In the order the screen is read: the menu, the name entry or the list in
// the top-left corner, then the dice, then the score sheet.

// A table with a caption, a row of column headers and rows of cells; the
// first cell of each row is the row's header.
class MirrorTable {
    constructor(parent) {
        this.table = document.createElement("table");
        this.caption = this.table.createCaption();
        this.head = this.table.createTHead().insertRow();
        this.body = this.table.createTBody();
        this.table.hidden = true;
        parent.append(this.table);
    }

    // caption, the columns' names and the rows' cells, all text; no rows
    // hides the table.
    show(caption, columns, rows) {
        this.table.hidden = rows.length === 0;
        if (rows.length === 0) {
            return;
        }
        setText(this.caption, caption);
        fill(this.head, columns, () => document.createElement("th"));
        for (const th of this.head.cells) {
            th.scope = "col";
        }
        fill(this.body, rows, () => this.body.insertRow());
        for (const [index, row] of rows.entries()) {
            const tr = this.body.rows[index];
            fill(tr, row, cellIndex => {
                const cell = document.createElement(cellIndex === 0 ? "th" : "td");
                if (cellIndex === 0) {
                    cell.scope = "row";
                }
                return cell;
            });
        }
    }
}

// Text that changes only where it changed: a reader keeps its place.
function setText(element, text) {
    if (element.textContent !== text) {
        element.textContent = text;
    }
}

// The children of parent made as many as items (new ones by make(index)),
// and each child given its item: a text, or for a row its cells (left to
// the caller).
function fill(parent, items, make) {
    while (parent.children.length > items.length) {
        parent.lastElementChild.remove();
    }
    while (parent.children.length < items.length) {
        const child = make(parent.children.length);
        if (child.parentElement !== parent) {
            parent.append(child);
        }
    }
    for (const [index, item] of items.entries()) {
        if (typeof item === "string") {
            setText(parent.children[index], item);
        }
    }
}

export class Mirror {
    // container: the element the parts go in, inside the application.
    constructor(container) {
        this.container = container;
        this.menu = new MirrorTable(container);
        this.entry = document.createElement("div");
        this.entry.hidden = true;
        this.prompt = document.createElement("p");
        this.prompt.id = "mirror-prompt";
        this.typed = document.createElement("p");
        this.entry.append(this.prompt, this.typed);
        container.append(this.entry);
        this.list = new MirrorTable(container);
        this.dice = document.createElement("ul");
        this.dice.hidden = true;
        container.append(this.dice);
        this.sheet = new MirrorTable(container);
    }

    // The screen of a wait, as the game gives it.
    show(screen) {
        const {names} = screen;
        this.menu.show(
            names.menu,
            [names.key, names.row, names.score],
            screen.menu.map(choice => [choice.key, choice.name, String(choice.value)]),
        );
        this.entry.hidden = screen.prompt === "";
        setText(this.prompt, screen.prompt);
        setText(this.typed, screen.typed);
        this.list.show(
            screen.listHeading,
            [names.place, names.name, names.score],
            screen.list.map(entry => [String(entry.place), entry.name, entry.score]),
        );
        this.dice.hidden = screen.dice.length === 0;
        if (this.dice.getAttribute("aria-label") !== screen.throwCaption) {
            this.dice.setAttribute("aria-label", screen.throwCaption);
        }
        fill(
            this.dice,
            screen.dice.map(die => (die.held ? `${die.value}, ${names.held}` : String(die.value))),
            () => document.createElement("li"),
        );
        this.sheet.show(
            names.sheet,
            [names.row, names.score],
            screen.sheet.map(row => [row.label, row.score === null ? "" : String(row.score)]),
        );
    }
}
