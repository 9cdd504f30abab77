// The page's modules as the browser and the build see them: index.html
// preloads every module the page imports statically, which is all its
// first frame waits for (so they are fetched at once, not one import level
// after the other), and none of those it loads on demand (the parts the
// first frame does not need, the coach once its switch is on, the list's
// IndexedDB records at its first lock); the build copies every file the
// page needs into the site (the web app's manifest and its icons too), and
// no import goes round in a circle. Read from the page's sources, with no
// browser.
import assert from "node:assert/strict";
import {existsSync, readFileSync, readdirSync, statSync} from "node:fs";
import {join, posix} from "node:path";
import {describe, test} from "node:test";
import {RepoRoot, SiteDir, siteReady} from "./lib/frames.mjs";

const PageDir = join(RepoRoot, "hosts/web/page");
const html = readFileSync(join(PageDir, "index.html"), "utf8");

// The values of attribute `name` of the tags that match `tag` (a pattern).
function attributes(tag, name) {
    return [...html.matchAll(new RegExp(`<${tag}[^>]*>`, "g"))].map(([element]) => {
        const value = element.match(new RegExp(`\\s${name}="([^"]*)"`));
        assert.ok(value, `${element} has a ${name}`);
        return value[1];
    });
}

// The modules a module imports, as paths in the page's folder.
function importsOf(module) {
    const text = readFileSync(join(PageDir, module), "utf8");
    const statements = /^(?:import|export)\s(?:[^;]*?\sfrom\s*)?["']([^"']+)["']/gm;
    return [...text.matchAll(statements)].map(([statement, specifier]) => {
        assert.ok(specifier.startsWith("./"), `${module}: ${statement} names a file of the page`);
        return posix.normalize(posix.join(posix.dirname(module), specifier));
    });
}

// The modules a module loads on demand (import("./name.js")).
function onDemandOf(module) {
    const text = readFileSync(join(PageDir, module), "utf8");
    return [...text.matchAll(/\bimport\(\s*["'](\.\/[^"']+)["']\s*\)/g)].map(([, specifier]) =>
        posix.normalize(posix.join(posix.dirname(module), specifier)),
    );
}

// Every module the page loads, from its entry script on, each after the
// modules it imports; fails at an import that leads back to itself.
function pageModules(entry) {
    const done = [];
    const visit = (module, path) => {
        assert.ok(!path.includes(module), `an import cycle: ${[...path, module].join(" -> ")}`);
        if (done.includes(module)) {
            return;
        }
        assert.ok(existsSync(join(PageDir, module)), `${path.at(-1)} imports ${module}, missing`);
        for (const imported of importsOf(module)) {
            visit(imported, [...path, module]);
        }
        done.push(module);
    };
    visit(entry, []);
    return done;
}

// The files of CMake's list `page_files` in hosts/web/CMakeLists.txt.
function pageFiles() {
    const cmake = readFileSync(join(RepoRoot, "hosts/web/CMakeLists.txt"), "utf8");
    const list = cmake.match(/set\(page_files\s([^)]*)\)/);
    assert.ok(list, "hosts/web/CMakeLists.txt sets page_files");
    return list[1].split(/\s+/).filter(file => file !== "");
}

const sorted = files => [...files].sort();

// The service worker scripts the page's modules register.
function workersOf(modules) {
    // register("name") or register(new URL("name", import.meta.url)).
    const registration = /\.register\(\s*(?:new URL\(\s*)?["']([^"']+)["']/g;
    return modules
        .flatMap(module => [...readFileSync(join(PageDir, module), "utf8").matchAll(registration)])
        .map(([, script]) => posix.normalize(script));
}

// The icons the web app's manifest names.
function manifestIcons(manifest) {
    const {icons} = JSON.parse(readFileSync(join(PageDir, manifest), "utf8"));
    return icons.map(icon => icon.src);
}

describe("the page's modules", () => {
    const entries = attributes('script type="module"', "src");
    assert.deepEqual(entries, ["main.js"], "the page's one module script");
    const modules = pageModules(entries[0]);
    // Loaded on demand: each with what it imports, none of it at the start.
    // Each once, though two parts import it (databases.js).
    const onDemand = [
        ...new Set(
            modules
                .flatMap(onDemandOf)
                .flatMap(module => pageModules(module))
                .filter(module => !modules.includes(module)),
        ),
    ];
    const manifests = attributes('link rel="manifest"', "href");
    // What the build copies: everything index.html names (the scripts, the
    // icon, the manifest) and the manifest's icons.
    const needed = [
        "index.html",
        ...modules,
        ...onDemand,
        ...attributes('link rel="icon"', "href"),
        ...manifests,
        ...manifests.flatMap(manifestIcons),
    ];
    // What the build makes: the game's module, the coach's module and
    // table, which the page fetches only when the coach is on, the record's
    // module, which only the page's sections fetch, and the
    // service worker, which lists every other file of the site.
    const workers = workersOf([...modules, ...onDemand]);
    const coachScript = readFileSync(join(PageDir, "coach.js"), "utf8");
    const table = coachScript.match(/^export const TableName = "([^"]+)";$/m);
    assert.ok(table, "coach.js names the coach's table");
    const coachModule = coachScript.match(/^export const ModuleName = "([^"]+)";$/m);
    assert.ok(coachModule, "coach.js names the coach's module");
    const recordModule = coachScript.match(/^export const RecordModuleName = "([^"]+)";$/m);
    assert.ok(recordModule, "coach.js names the record's module");
    const built = ["jatsi.wasm", coachModule[1], recordModule[1], table[1], ...workers];

    test("index.html preloads every module the first frame needs, and no other", () => {
        const preloaded = attributes('link rel="modulepreload"', "href");
        const imported = modules.filter(module => module !== entries[0]);
        assert.deepEqual(sorted(preloaded), sorted(imported));
        // What the first frame waits for: the screen, and the game with the
        // calls it makes before it (the list's files, the system's).
        assert.deepEqual(sorted(modules), [
            "host.js",
            "list.js",
            "main.js",
            "screen.js",
            "wasi.js",
        ]);
        assert.deepEqual(
            sorted(onDemand),
            [
                "archive.js",
                "bell.js",
                "coach.js",
                "coach_mode.js",
                "databases.js",
                "key_panel.js",
                "mirror.js",
                "name_field.js",
                "offline.js",
                "records.js",
                "reviewer.js",
                "stamps.js",
            ],
            "the modules loaded on demand",
        );
    });

    test("only main.js imports the page's own parts", () => {
        // host.js runs the game's module with the list (list.js, which keeps
        // its lock with stamps.js) and the system's calls (wasi.js), which
        // coach.js gives the coach's module too; the record's sections
        // (archive.js) keep the record (records.js) and have the coach's
        // module compute what they show (reviewer.js); the stamps and the
        // record open their IndexedDB databases alike (databases.js).
        const importers = {
            "host.js": ["list.js", "wasi.js"],
            "coach.js": ["wasi.js"],
            "archive.js": ["records.js", "reviewer.js"],
            "records.js": ["databases.js"],
            "stamps.js": ["databases.js"],
        };
        const onDemandImporters = {"list.js": ["stamps.js"]};
        for (const module of [...modules, ...onDemand].filter(module => module !== "main.js")) {
            assert.deepEqual(sorted(importsOf(module)), sorted(importers[module] ?? []), module);
            assert.deepEqual(
                sorted(onDemandOf(module)),
                sorted(onDemandImporters[module] ?? []),
                `${module} on demand`,
            );
        }
    });

    test("the build copies every file the page needs, and each module of the folder is one", () => {
        const listed = pageFiles();
        for (const file of needed) {
            assert.ok(listed.includes(file), `page_files lists ${file}`);
        }
        for (const file of readdirSync(PageDir).filter(file => file.endsWith(".js"))) {
            assert.ok(
                modules.includes(file) || onDemand.includes(file) || workers.includes(file),
                `the page loads ${file} of hosts/web/page`,
            );
        }
    });

    test(
        "the coach reads no more of its table than the built table's size",
        {skip: siteReady() ? false : `no web build in ${SiteDir} (tools/web makes it)`},
        () => {
            const size = readFileSync(join(PageDir, "coach.js"), "utf8").match(
                /^export const TableBytes = ([\d_]+);$/m,
            );
            assert.ok(size, "coach.js names the table's size");
            assert.equal(
                Number(size[1].replaceAll("_", "")),
                statSync(join(SiteDir, table[1])).size,
            );
        },
    );

    test(
        "the built site holds every file the page needs, and no other",
        {skip: siteReady() ? false : `no web build in ${SiteDir} (tools/web makes it)`},
        () => {
            // A page file renamed or dropped does not stay behind in it.
            assert.deepEqual(sorted(readdirSync(SiteDir)), sorted([...needed, ...built]));
        },
    );
});
