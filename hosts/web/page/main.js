// The page: the screen (screen.js), the keys of each wait on a phone
// (key_panel.js), the name field for the device's own keyboard
// (name_field.js) and the bell (bell.js) wired to the running game
// (host.js); the keyboard's focus and its veil; the game's state on <html
// data-game data-waits>; and a fresh game for each click on "Play again".
// Nothing runs between events: no timer, no animation loop.
//
// The focus and the veil are here: the focus goes between the screen and
// the name field, by what the game waits for and by what the last press
// came from, and only this module knows all three.

import {Bell} from "./bell.js";
import {RunningGame, loadModule} from "./host.js";
import {KeyPanel, NoOffer} from "./key_panel.js";
import {NameField} from "./name_field.js";
import {keepOffline} from "./offline.js";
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

// A length in CSS pixels that index.html's style sets on :root, where the
// keys' own style uses it too.
function cssPixels(name) {
    const value = getComputedStyle(root).getPropertyValue(name).trim();
    if (!value.endsWith("px")) {
        throw new Error(`index.html sets no length ${name} on :root`);
    }
    return Number.parseFloat(value);
}
const layout = {
    keysBeside: cssPixels("--keys-beside"),
    keysBelow: cssPixels("--keys-below"),
    keyHeight: cssPixels("--key-height"),
    keyGap: cssPixels("--key-gap"),
    keyPadding: cssPixels("--key-padding"),
    keyWidth: cssPixels("--key-width"),
    namedKeyWidth: cssPixels("--named-key-width"),
};

const bell = new Bell();
let game = null;
// The input the game offers at its wait; nothing between games.
let offer = NoOffer;

// Where fingers are the pointer, the keyboard's focus needs no veil: any
// press on the screen takes it.
const coarseQuery = matchMedia("(pointer: coarse)");
// What the last press on the screen or a key of the page came from: after
// a finger or a pen the name entry brings up the device's keyboard.
let lastPointer = coarseQuery.matches ? "touch" : "mouse";

const keyPanel = new KeyPanel(document.getElementById("keys"), layout, {
    pressed(index, pointerType) {
        lastPointer = pointerType;
        game?.offeredKey(index);
    },
});

// A press on the screen, at the framebuffer pixel under it: the game says
// what it means there (a die, the throw caption, a menu line, anywhere in
// the final wait). While the name is typed, a finger's press brings the
// device's keyboard back.
const screen = new Screen(canvas, layout, {
    laid: (compact, room) => keyPanel.lay(compact, room),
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

const nameField = new NameField({
    keyDown,
    text: (kind, text) => game?.textInput(kind, text),
    focusChanged: showFocus,
});

// The focus goes where the player's keys must go: the name field while the
// game waits for a line typed on the device's keyboard, the screen otherwise.
function focusKeys(typing) {
    const target = typing ? nameField.element() : stage;
    if (document.activeElement !== target) {
        target.focus({preventScroll: true});
    }
}

// The veil asks for a click where the keys would go nowhere.
function showFocus() {
    const focused = document.activeElement === stage || nameField.focused;
    veil.hidden = coarseQuery.matches || (focused && document.hasFocus());
}

function offerInput(offered) {
    const same =
        offered.kind === offer.kind && JSON.stringify(offered.keys) === JSON.stringify(offer.keys);
    if (!same) {
        offer = offered;
        keyPanel.show(offer);
        if (screen.compact) {
            screen.fit();
        }
    }
    if (offer.kind === "line") {
        nameField.clear();
        if (lastPointer !== "mouse") {
            focusKeys(true);
        }
    } else if (nameField.focused) {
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

const page = {
    present(pixels, width, height) {
        screen.present(pixels, width, height);
    },
    bell() {
        bell.ring();
    },
    waiting() {
        root.dataset.waits = String(Number(root.dataset.waits) + 1);
        root.dataset.game = "waiting";
        // The first frame is put: now the site may be kept for offline play.
        keepOffline();
    },
    running() {
        root.dataset.game = "running";
    },
    offer: offerInput,
    describe(text) {
        spoken.textContent = text;
    },
};

async function play(module) {
    playAgain.hidden = true;
    delete root.dataset.exitStatus;
    root.dataset.game = "loading";
    game = new RunningGame(module, page);
    stage.focus();
    const status = await game.run();
    // A game that ended before its first wait has put what it could.
    keepOffline();
    root.dataset.exitStatus = String(status);
    root.dataset.game = "ended";
    game = null;
    offerInput(NoOffer);
    playAgain.hidden = false;
    spoken.textContent = `Peli päättyi. Painike ${playAgain.textContent} aloittaa uuden pelin.`;
}

stage.addEventListener("keydown", keyDown);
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
stage.focus();
showFocus();

const module = await loadModule(
    new URL("jatsi.wasm", import.meta.url),
    window.jatsiModuleCompiling,
);
playAgain.addEventListener("click", () => play(module));
play(module);
