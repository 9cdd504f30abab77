// The page as a screen reader has it: Chromium's accessibility tree through
// the DevTools protocol (Accessibility.getFullAXTree), with the nodes that
// are ignored passed through, and what a reader would hear of each node.

export class AccessibilityTree {
    constructor(nodes) {
        this.nodes = nodes;
        this.byId = new Map(nodes.map(node => [node.nodeId, node]));
    }

    static async read(session) {
        const {nodes} = await session.send("Accessibility.getFullAXTree");
        return new AccessibilityTree(nodes);
    }

    // The node's children, those of an ignored child in its place.
    children(node) {
        const children = [];
        for (const id of node.childIds ?? []) {
            const child = this.byId.get(id);
            if (!child) {
                continue;
            }
            if (child.ignored) {
                children.push(...this.children(child));
            } else {
                children.push(child);
            }
        }
        return children;
    }

    // The nodes below node (the whole tree without one) with this role, in
    // document order.
    all(role, node = null) {
        const found = [];
        const visit = parent => {
            for (const child of this.children(parent)) {
                if (child.role?.value === role) {
                    found.push(child);
                }
                visit(child);
            }
        };
        if (node) {
            visit(node);
        } else {
            for (const top of this.nodes.filter(n => n.parentId === undefined)) {
                if (!top.ignored && top.role?.value === role) {
                    found.push(top);
                }
                visit(top);
            }
        }
        return found;
    }

    // The one node of this role whose name passes test (a string or a
    // pattern), or undefined.
    find(role, name) {
        const matches = this.all(role).filter(node =>
            typeof name === "string" ? nameOf(node) === name : name.test(nameOf(node)),
        );
        if (matches.length > 1) {
            throw new Error(`${matches.length} nodes of role ${role} named ${name}`);
        }
        return matches[0];
    }

    // The text below node, as a reader says it: its static texts joined.
    text(node) {
        return this.all("StaticText", node).map(nameOf).join("").replace(/\s+/g, " ").trim();
    }

    // A table's rows below its header row, each as the texts of its cells.
    // Each row's first cell must be the row's header and the others plain
    // cells, as a reader needs them to name the row at each cell; any other
    // row fails.
    rows(table) {
        const rows = [];
        for (const row of this.all("row", table)) {
            const cells = this.children(row).filter(cell =>
                ["cell", "rowheader", "columnheader", "gridcell"].includes(cell.role?.value),
            );
            const roles = cells.map(cell => cell.role.value);
            if (roles.length === 0 || roles.every(role => role === "columnheader")) {
                continue;
            }
            if (roles[0] !== "rowheader" || roles.slice(1).some(role => role !== "cell")) {
                throw new Error(
                    `a row of the table '${nameOf(table)}' has cells of roles ${roles.join(", ")}, ` +
                        "not a row header and then cells",
                );
            }
            rows.push(cells.map(cell => this.text(cell)));
        }
        return rows;
    }

    // A table's column headers.
    columns(table) {
        return this.all("columnheader", table).map(cell => this.text(cell));
    }
}

export function nameOf(node) {
    return node.name?.value ?? "";
}

export function property(node, name) {
    return node.properties?.find(p => p.name === name)?.value.value;
}
