// The page: the screen (screen.js) and the running game (host.js), which
// its first frame needs; then the keys of each wait on a phone
// (key_panel.js), the name field for the device's own keyboard
// (name_field.js), the screen's tables for a screen reader (mirror.js), the
// bell (bell.js) and the service worker (offline.js), fetched once that
// frame is put; the coach's switch, and the coach (coach.js) with its modes
// (coach_mode.js) once it is on;
// the keyboard's focus and its veil; the game's state on <html data-game
// data-waits>; and a fresh game for each click on "Play again". Nothing runs
// between events: no timer, no animation loop.
//
// The focus and the veil are here: the focus goes between the screen and
// the name field, by what the game waits for and by what the last press
// came from, and only this module knows all three.

import {ModuleUnloadable, NoOffer, RunningGame, loadModule} from "./host.js";
import {Screen} from "./screen.js";

const root = document.documentElement;
const canvas = document.getElementById("screen");
// What takes the keys: the application around the canvas, which is hidden
// from screen readers (a focused element could not be).
const stage = document.getElementById("game");
const veil = document.getElementById("veil");
const playAgain = document.getElementById("play-again");
// The live region: what the game says at each wait, for a screen reader.
const spoken = document.getElementById("spoken");
const coachSwitch = document.getElementById("coach-switch");
const coachToggle = document.getElementById("coach-toggle");
const coachRegion = document.getElementById("coach");
const title = document.getElementById("title");
// Why the game's list was not saved, until the next game starts.
const notice = document.getElementById("notice");

// The rules of a style sheet; none where the page may not read them
// (another origin's sheet, as an extension may add).
function rulesOf(sheet) {
    try {
        return [...sheet.cssRules];
    } catch {
        return [];
    }
}
// index.html's :root rule, as written.
const rootRule = [...document.styleSheets]
    .flatMap(rulesOf)
    .find(rule => rule.selectorText === ":root");
// A length in CSS pixels that index.html's style sets on :root, where the
// keys' own style uses it too. Read from the rule, not from the computed
// style, which would have the main thread compute the whole page's style
// before the first frame.
function cssPixels(name) {
    const value = rootRule?.style.getPropertyValue(name).trim() ?? "";
    if (!value.endsWith("px")) {
        throw new Error(`index.html sets no length ${name} on :root`);
    }
    return Number.parseFloat(value);
}
const layout = {
    controlsHeight: cssPixels("--controls-height"),
    controlsWidth: cssPixels("--controls-width"),
    switchWidth: cssPixels("--switch-width"),
    switchHeight: cssPixels("--switch-height"),
    keysBeside: cssPixels("--keys-beside"),
    keysBelow: cssPixels("--keys-below"),
    keyHeight: cssPixels("--key-height"),
    keyGap: cssPixels("--key-gap"),
    keyPadding: cssPixels("--key-padding"),
    keyWidth: cssPixels("--key-width"),
    namedKeyWidth: cssPixels("--named-key-width"),
    coachBeside: cssPixels("--coach-beside"),
    coachBelow: cssPixels("--coach-below"),
    coachAboveKeys: cssPixels("--coach-above-keys"),
    buttonWidth: cssPixels("--button-width"),
    noticeWidth: cssPixels("--notice-width"),
    noticeHeight: cssPixels("--notice-height"),
};

let game = null;
// The input the game offers at its wait; nothing between games.
let offer = NoOffer;

// Where fingers are the pointer, the keyboard's focus needs no veil: any
// press on the screen takes it.
const coarseQuery = matchMedia("(pointer: coarse)");
// What the last press on the screen or a key of the page came from: after
// a finger or a pen the name entry brings up the device's keyboard.
let lastPointer = coarseQuery.matches ? "touch" : "mouse";

// A press on the screen, at the framebuffer pixel under it: the game says
// what it means there (a die, the throw caption, a menu line, anywhere in
// the final wait). While the name is typed, a finger's press brings the
// device's keyboard back.
const screen = new Screen(canvas, layout, {
    laid(rooms) {
        keyPanel?.lay(rooms.compact, rooms.keys, rooms.reads);
        layRooms(rooms);
    },
    pressed(x, y, pointerType) {
        lastPointer = pointerType;
        focusKeys(offer.kind === "line" && lastPointer !== "mouse");
        game?.pointerDown(x, y);
    },
    // Some devices bring up their keyboard only for a focus given in a click.
    clicked(pointerType) {
        if (offer.kind === "line" && pointerType !== "mouse") {
            focusKeys(true);
        }
    },
});

// The page's parts the first frame does not need, each made once its module
// has come: the keys of each wait (on a compact page), the name field, the
// screen's tables and lists, which a screen reader walks at will, the bell,
// and the request to keep the site for offline play. Their modules are
// fetched when the first frame is put, so that frame waits for none of
// them, and each on its own: one that does not come is fetched again at
// once, PartTries times in all, and after that the page goes on without it
// (without its keys the screen still takes presses, without the field the
// keyboard types the name), so a missing part costs only itself. Until
// every part has come or been given up, everything the game hands the page
// but its frames waits, in the order it came: no wait's keys, description
// or state is lost or comes before an earlier one. A key pressed meanwhile
// goes to the game all the same; only what it shows of the page comes once
// the parts have.
const PartTries = 3;
let keyPanel = null;
let nameField = null;
let mirror = null;
let bell = null;
let keepOffline = null;
let archive = null;
const parts = [
    {
        load: () => import("./key_panel.js"),
        make({KeyPanel}) {
            keyPanel = new KeyPanel(document.getElementById("keys"), layout, {
                pressed(index, pointerType) {
                    lastPointer = pointerType;
                    game?.offeredKey(index);
                },
            });
        },
    },
    {
        load: () => import("./name_field.js"),
        make({NameField}) {
            nameField = new NameField({
                keyDown,
                text: (kind, text) => game?.textInput(kind, text),
                focusChanged: showFocus,
            });
        },
    },
    {
        load: () => import("./mirror.js"),
        make({Mirror}) {
            mirror = new Mirror(document.getElementById("mirror"));
        },
    },
    {
        load: () => import("./bell.js"),
        make({Bell}) {
            bell = new Bell();
        },
    },
    {
        load: () => import("./offline.js"),
        make(offline) {
            keepOffline = offline.keepOffline;
        },
    },
    {
        load: () => import("./archive.js"),
        make({Archive}) {
            const part = id => document.getElementById(id);
            archive = new Archive(
                {
                    root: part("archive"),
                    notice: part("archive-notice"),
                    review: part("review"),
                    statistics: part("statistics"),
                    download: part("archive-download"),
                    upload: part("archive-upload"),
                    said: part("archive-said"),
                },
                {
                    recordModuleAtHand: () => (coach?.tableTaken ? coach.records : null),
                    tableAtHand: () => coach?.tableTaken ?? false,
                    // The record's module and the table for the review,
                    // fetched only when the player asks for them with the
                    // coach off, or at a game's end with its table here.
                    recordModule: async () => {
                        // A coach made is left as it stands: loading it
                        // again would say the coach is loading.
                        const loaded = coach ?? (await loadCoach());
                        if (!loaded) {
                            throw new Error("yhteys palvelimeen ei toimi");
                        }
                        return loaded.recordModule();
                    },
                    say: text => {
                        const line = document.createElement("p");
                        line.textContent = text;
                        spoken.append(line);
                    },
                },
            );
            root.dataset.archive = "";
        },
    },
];
let partsLoading = null;
// What waits for the parts, in order; null once they have come or been
// given up.
let afterParts = [];

// Until the part is made, or its module has failed PartTries times.
async function loadPart(part) {
    for (let tries = 1; ; ++tries) {
        try {
            part.make(await part.load());
            return;
        } catch (error) {
            if (tries === PartTries) {
                console.warn(`jatsi: sivun osaa ei saatu ladattua (${error.message})`);
                return;
            }
        }
    }
}

function loadParts() {
    partsLoading ??= Promise.all(parts.map(loadPart)).then(() => {
        // Each in turn, as the game made them (and any a call makes, after
        // them); one that fails leaves the others to be done.
        while (afterParts.length > 0) {
            callSafely(afterParts.shift());
        }
        afterParts = null;
    });
}

// A call of the page's that throws is said on the console and goes no
// further: not into the game, nor in the way of the calls after it.
function callSafely(call) {
    try {
        call();
    } catch (error) {
        console.error("jatsi:", error);
    }
}

// Calls call now where the parts have come, else once they have.
function withParts(call) {
    if (afterParts === null) {
        callSafely(call);
    } else {
        afterParts.push(call);
    }
}

// The coach's switch, kept in the page's storage under this key while it
// is on (where the page may keep nothing, it starts off at each load).
const CoachKey = "jatsi-opas";

function coachStored() {
    try {
        return localStorage.getItem(CoachKey) === "1";
    } catch {
        return false;
    }
}

function storeCoach(on) {
    try {
        if (on) {
            localStorage.setItem(CoachKey, "1");
        } else {
            localStorage.removeItem(CoachKey);
        }
    } catch {
        // The switch holds for this page all the same.
    }
}

// The coach itself (coach.js) once the switch has been on: its script is
// loaded only then, and the coach's module and table it fetches serve the
// game that runs and every later one.
let coach = null;
let coachLoading = null;
const coachModule = () => import("./coach.js");
const CoachMissing =
    "Opasta ei saatu ladattua: yhteys palvelimeen ei toimi. Peli jatkuu ilman opasta. " +
    "Kytke Opas pois ja uudelleen päälle, niin lataus yritetään uudelleen.";
function loadCoach() {
    root.dataset.coach = "loading";
    coachLoading ??= Promise.all([coachModule(), import("./coach_mode.js")]).then(
        ([{Coach}, modes]) => {
            chooseModes(modes);
            coach = new Coach(
                {
                    toggle: coachToggle,
                    region: coachRegion,
                    text: document.getElementById("coach-text"),
                },
                {loaded: () => game?.coach(coach.instance, coachToggle.checked) ?? null},
            );
            return coach;
        },
        error => {
            // Tried again at the next switch-on.
            coachLoading = null;
            console.warn(`jatsi: opasta ei saatu ladattua (${error.message})`);
            coachRegion.hidden = !coachToggle.checked;
            root.dataset.coach = coachToggle.checked ? "failed" : "off";
            document.getElementById("coach-text").textContent = CoachMissing;
            return null;
        },
    );
    return coachLoading;
}
// The coach's mode (coach_mode.js), loaded with the coach: each game gets
// it before its table, and a mode the player picks counts from the game's
// next wait. The button that asks for the advice gives the keys back to the
// game, as the switch does.
let modeChoice = null;
function chooseModes({ModeChoice}) {
    modeChoice = new ModeChoice(
        {group: document.getElementById("coach-mode"), ask: document.getElementById("coach-ask")},
        {
            chosen: mode => game?.coachMode(mode),
            asked: () => {
                game?.askCoach();
                if (game) {
                    focusKeys(offer.kind === "line" && lastPointer !== "mouse");
                }
            },
        },
    );
    game?.coachMode(modeChoice.mode);
}

// The application's keys to hear again as index.html names them, and F9,
// which says the coach's advice again, while the coach is on.
const stageKeys = stage.getAttribute("aria-keyshortcuts");
const stageKeysSaid = stage.getAttribute("aria-description");
function nameCoachKeys(on) {
    stage.setAttribute("aria-keyshortcuts", on ? `${stageKeys} F9` : stageKeys);
    stage.setAttribute(
        "aria-description",
        on ? `${stageKeysSaid} F9 toistaa oppaan neuvon.` : stageKeysSaid,
    );
}

// index.html reads the switch while the page waits for its scripts (the
// page's storage opened then, not before the first frame); else here.
coachToggle.checked = window.jatsiCoachStored ?? coachStored();
screen.coaching = coachToggle.checked;
nameCoachKeys(coachToggle.checked);
if (coachToggle.checked) {
    loadCoach();
}
coachToggle.addEventListener("change", async () => {
    const on = coachToggle.checked;
    storeCoach(on);
    screen.coaching = on;
    nameCoachKeys(on);
    screen.fit();
    if (!on) {
        keyPanel?.mark([]);
    }
    // The keys go back to the game: the switch takes none of them.
    if (game) {
        focusKeys(offer.kind === "line" && lastPointer !== "mouse");
    }
    if (coach) {
        coach.switched();
    } else if (on) {
        await loadCoach();
    } else {
        coachRegion.hidden = true;
        root.dataset.coach = "off";
    }
    game?.coach(coach?.tableTaken ? coach.instance : null, coach?.advising ?? false);
});
// A press on the switch leaves the keyboard's focus where it is, and so does
// Alt+O, which turns it from the keyboard: the game takes no Alt with a
// letter, so the key is never the game's.
coachSwitch.addEventListener("mousedown", event => event.preventDefault());
document.addEventListener("keydown", event => {
    const altOnly =
        event.altKey && !event.ctrlKey && !event.metaKey && !event.getModifierState("AltGraph");
    if (altOnly && event.code === "KeyO" && !event.repeat && !event.defaultPrevented) {
        event.preventDefault();
        coachToggle.click();
        // The focus stays on the game, so the switch's new state is said
        // here; a press on the switch itself is said by the reader.
        spoken.textContent = coachToggle.checked ? "Opas päällä" : "Opas pois";
    }
});

// The page's elements in the rooms the screen leaves them (screen.js's
// layOut): the switch fills its room, the play-again button stands in the
// middle of its room, the advice fills its room while the coach is on, the
// notice fills its room while it shows, and the name field, which shows
// nothing, takes the top left corner of the switch's room (index.html's
// style reads it), where the device's keyboard leaves it in view.
function layRooms({switchRoom, buttonRoom, advice, notice: noticeRoom, height}) {
    const fill = (element, room) =>
        Object.assign(element.style, {
            left: `${room.left}px`,
            top: `${room.top}px`,
            width: `${room.width}px`,
            height: `${room.height}px`,
        });
    fill(coachSwitch, switchRoom);
    Object.assign(playAgain.style, {
        left: `${buttonRoom.left + buttonRoom.width / 2}px`,
        top: `${buttonRoom.top + buttonRoom.height / 2}px`,
    });
    if (advice) {
        fill(coachRegion, advice);
    }
    if (noticeRoom) {
        fill(notice, noticeRoom);
        fitNotice();
    }
    root.style.setProperty("--page-height", `${Math.ceil(height)}px`);
    root.style.setProperty("--name-field-left", `${switchRoom.left}px`);
    root.style.setProperty("--name-field-top", `${switchRoom.top}px`);
}

// The notice's letters as large as its room holds its text in, from
// NoticeLargest CSS pixels down to NoticeSmallest.
const NoticeLargest = 14;
const NoticeSmallest = 10;
function fitNotice() {
    for (let size = NoticeLargest; size >= NoticeSmallest; --size) {
        notice.style.fontSize = `${size}px`;
        if (
            notice.scrollHeight <= notice.clientHeight &&
            notice.scrollWidth <= notice.clientWidth
        ) {
            return;
        }
    }
}

// The focus goes where the player's keys must go: the name field while the
// game waits for a line typed on the device's keyboard, the screen otherwise.
function focusKeys(typing) {
    // Without the name field the keyboard types the name on the screen.
    const target = typing && nameField ? nameField.element() : stage;
    if (document.activeElement !== target) {
        target.focus({preventScroll: true});
    }
}

// The veil asks for a click where the keys would go nowhere.
function showFocus(event) {
    const focused = document.activeElement === stage || nameField?.focused;
    veil.hidden = coarseQuery.matches || (focused && document.hasFocus());
    watchKeys(event);
}

// While a game waits or runs, the keys leaving it (the focus gone to the
// page's body, to a control of the page, anywhere but the screen and the
// name field) is said once in the live region, with how to give them back:
// a click, as the veil says, or any key or Tab on the page's body
// (takeStrayKey below).
const KeysAway = `Näppäimet eivät mene peliin. ${veil.textContent}, tai paina jotakin näppäintä.`;
let keysAway = false;
function watchKeys(event) {
    // Where the focus goes: the element a blur gives it to, if any.
    const next = event?.type === "blur" && event.relatedTarget ? event.relatedTarget : null;
    const target = next ?? document.activeElement;
    if (target === stage || (nameField?.focused ?? false) || target?.id === "name-field") {
        keysAway = false;
        return;
    }
    const playing = root.dataset.game === "waiting" || root.dataset.game === "running";
    if (!game || !playing || !document.hasFocus() || keysAway) {
        return;
    }
    keysAway = true;
    spoken.textContent = KeysAway;
}

// A key on the page's body while a game runs (the focus left there by a
// screen reader's reading, or a click beside the screen) gives the keys
// back to the game: Tab only that, any other key that and itself to the
// game, so that no key is lost.
function takeStrayKey(event) {
    const active = document.activeElement;
    if (!game || (active !== null && active !== document.body && active !== root)) {
        return;
    }
    if (event.key === "Tab") {
        event.preventDefault();
        stage.focus({preventScroll: true});
        return;
    }
    stage.focus({preventScroll: true});
    keyDown(event);
}

function offerInput(offered) {
    keyPanel?.mark(coach?.advising ? (offered.advised ?? []) : []);
    const same =
        offered.kind === offer.kind && JSON.stringify(offered.keys) === JSON.stringify(offer.keys);
    if (!same) {
        offer = offered;
        keyPanel?.show(offer);
        if (screen.compact) {
            screen.fit();
        }
    }
    if (offer.kind === "line") {
        nameField?.clear();
        if (lastPointer !== "mouse") {
            focusKeys(true);
        }
    } else if (nameField?.focused) {
        // The device's keyboard goes away with the field's focus.
        focusKeys(false);
    }
}

function toggleFullscreen() {
    const change = document.fullscreenElement
        ? document.exitFullscreen()
        : root.requestFullscreen();
    change?.catch(() => {});
}

function keyDown(event) {
    if (!game) {
        return;
    }
    const outcome = game.keyDown(event);
    if (outcome.taken) {
        // Nor does the name field type what the game took.
        event.preventDefault();
    }
    if (outcome.fullscreen) {
        toggleFullscreen();
    }
}

// The coach's advice as one line, said after the description of the wait it
// comes with, once that wait begins: the review, told as the last row is
// entered, so follows the next wait's description, which tells that row.
let adviceToSay = "";
function sayAdvice() {
    if (adviceToSay) {
        const line = document.createElement("p");
        line.textContent = adviceToSay;
        spoken.append(line);
    }
    adviceToSay = "";
}

// Whether the page has said what the game is, as its first description
// came: once, not again with each new game.
let introduced = false;

// What a key to hear again asks for, in place of what the region said; the
// same words again are told apart by a no-break space, or a reader would
// hear no change.
function sayAgain(text) {
    spoken.textContent = spoken.textContent === text ? `${text}\u00a0` : text;
}

// The page's own text, the heading (for a screen reader: it shows nothing)
// and the coach's switch, shown once the first frame is put or the game
// waits before it: the page lays out no text before, whose first fonts
// would take the main thread from the game's start.
function showText() {
    title.hidden = false;
    coachSwitch.hidden = false;
}

// The game's calls: its frames go to the screen at once, the rest once the
// parts are here (withParts).
const page = {
    present(pixels, width, height) {
        screen.present(pixels, width, height);
        focusAtLoad();
        // The first frame is put: now the page's text shows and its other
        // parts are fetched, not before, lest their layout and compile
        // share the main thread with the game's start.
        showText();
        loadParts();
    },
    bell: () => withParts(() => bell?.ring()),
    waiting: () =>
        withParts(() => {
            root.dataset.waits = String(Number(root.dataset.waits) + 1);
            root.dataset.game = "waiting";
            // The first frame is put: now the site may be kept for offline play.
            keepOffline?.();
        }),
    running: () =>
        withParts(() => {
            root.dataset.game = "running";
        }),
    offer: offered =>
        withParts(() => {
            offerInput(offered);
            sayAdvice();
        }),
    describe: text => {
        // The page's first words: the game and its keys, then the first
        // wait, in one change, as a reader says the region once it has
        // loaded the page.
        const introduction = introduced ? "" : game.introduction();
        introduced = true;
        withParts(() => {
            if (introduction) {
                const paragraph = document.createElement("p");
                paragraph.textContent = introduction;
                spoken.replaceChildren(paragraph, text);
            } else {
                spoken.textContent = text;
            }
        });
    },
    mirror: shown =>
        withParts(() => {
            mirror?.show(shown);
            keyPanel?.showDice(shown.dice);
        }),
    advise: (text, line) =>
        withParts(() => {
            coach?.advise(text);
            adviceToSay = coach?.advising ? line : "";
        }),
    say: text => withParts(() => sayAgain(text)),
    // The record's line of the game that ended, kept by the archive.
    recorded: line => withParts(() => archive?.recorded(line)),
    unsaved: text => {
        notice.textContent = text;
        notice.hidden = false;
        screen.noticing = true;
        screen.fit();
    },
};

async function play(module) {
    playAgain.hidden = true;
    notice.hidden = true;
    if (screen.noticing) {
        screen.noticing = false;
        screen.fit();
    }
    delete root.dataset.exitStatus;
    root.dataset.game = "loading";
    game = new RunningGame(module, page);
    if (modeChoice) {
        game.coachMode(modeChoice.mode);
    }
    if (coach?.tableTaken) {
        // Attached before the game starts, so its first wait is advised.
        game.coach(coach.instance, coach.advising).then(
            refused => refused && coach.fail("taulukko on viallinen", refused),
        );
    }
    // Each later game's screen takes the focus back (from the play-again
    // button) before the game starts.
    if (focusedAtLoad) {
        stage.focus();
    }
    const status = await game.run();
    game = null;
    focusAtLoad();
    showText();
    loadParts();
    withParts(() => {
        // A game that ended before its first wait has put what it could.
        keepOffline?.();
        root.dataset.exitStatus = String(status);
        root.dataset.game = "ended";
        offerInput(NoOffer);
        playAgain.hidden = false;
        spoken.textContent = `Peli päättyi. Painike ${playAgain.textContent} aloittaa uuden pelin.`;
    });
}

stage.addEventListener("keydown", keyDown);
document.addEventListener("keydown", takeStrayKey);
for (const target of [stage, window]) {
    target.addEventListener("focus", showFocus);
    target.addEventListener("blur", showFocus);
}
// No long-press menu on the game.
document.addEventListener("contextmenu", event => event.preventDefault());
// Nor do the mouse's other buttons do anything: no focus taken, no
// scrolling, no paste, no step back or forward in the history away from
// the game.
for (const type of ["mousedown", "mouseup", "auxclick"]) {
    document.addEventListener(type, event => {
        if (event.button !== 0) {
            event.preventDefault();
        }
    });
}
veil.addEventListener("click", () => stage.focus());
coarseQuery.addEventListener("change", showFocus);

screen.fit();

// The screen takes the keyboard's focus with the first game's first frame,
// in the same task, so no key can come before it: focusing lays the page
// out, which would otherwise take the main thread before that frame. Where
// no frame comes (no module, a game that ended before its first frame) or
// the game waits for the coach's table first, it takes the focus then.
let focusedAtLoad = false;
function focusAtLoad() {
    if (!focusedAtLoad) {
        focusedAtLoad = true;
        stage.focus();
        showFocus();
    }
}

// The game's module that could not be had: one line says why, on the page
// and in the live region, and the page shows nothing else (index.html's
// style for data-game="failed"). A reload tries again.
function failToLoad(error) {
    console.error(`jatsi: pelin lataus epäonnistui (${error.message})`);
    const reason = error instanceof ModuleUnloadable ? error.reason : "odottamaton virhe";
    const line = `Pelin lataus epäonnistui: ${reason}. Lataa sivu uudelleen.`;
    const shown = document.getElementById("load-failure");
    shown.textContent = line;
    shown.hidden = false;
    title.hidden = false;
    spoken.textContent = line;
    root.dataset.game = "failed";
    focusAtLoad();
    return null;
}

const module = await loadModule(
    new URL("jatsi.wasm", import.meta.url),
    window.jatsiModuleCompiling,
).catch(failToLoad);
playAgain.addEventListener("click", () => play(module));
// A coach left on at the last visit advises from the first wait: the
// game starts once its table has come (from the worker's cache, mostly)
// or has failed to, but never waits longer than CoachWaitMilliseconds for
// it: a table that comes later advises from the next wait, as a switch
// turned on during a game does.
const CoachWaitMilliseconds = 3000;
if (module && coachToggle.checked) {
    // The switch shows while the game waits for the table.
    showText();
    focusAtLoad();
    // The coach's code as it came, or did not (then only the switch tries
    // again).
    const coachReady = (await coachLoading)?.settled();
    let waited;
    await Promise.race([
        coachReady,
        new Promise(resolve => {
            waited = setTimeout(resolve, CoachWaitMilliseconds);
        }),
    ]);
    clearTimeout(waited);
}
if (module) {
    play(module);
}
