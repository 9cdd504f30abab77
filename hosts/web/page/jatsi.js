// The page: the canvas at a whole-number scale, the keyboard focus, presses
// on the screen, the keys of each wait on a phone, the name field for the
// device's own keyboard, the game's state on <html data-game data-waits>,
// and a fresh game for each click on "Play again". Nothing runs between
// events: no timer, no animation loop.

import {Bell} from "./bell.js";
import {Game, loadModule} from "./host.js";
import {keepOffline} from "./offline.js";

const root = document.documentElement;
const canvas = document.getElementById("screen");
const keyPanel = document.getElementById("keys");
const veil = document.getElementById("veil");
const playAgain = document.getElementById("play-again");
const screen = canvas.getContext("2d", {alpha: false});
const bell = new Bell();
let game = null;

// The name field, made when the game first asks for a line: a text field
// costs the page's load some milliseconds.
let nameField = null;

// The input the game offers at its wait; nothing between games.
const NoOffer = {kind: "none", keys: []};
let offer = NoOffer;
// The offer whose keys the page holds.
let keysShown = NoOffer;

// A phone or a tablet, or a window too small for the desktop's screen: the
// keys of the wait show beside or below the screen, which fills the room
// it has.
const compactQuery = matchMedia("(pointer: coarse), (max-width: 639.98px), (max-height: 479.98px)");
// Where fingers are the pointer, the keyboard's focus needs no veil: any
// press on the screen takes it.
const coarseQuery = matchMedia("(pointer: coarse)");
// What the last press on the screen or a key of the page came from: after
// a finger or a pen the name entry brings up the device's keyboard.
let lastPointer = coarseQuery.matches ? "touch" : "mouse";

// The room the keys keep, in CSS pixels, at the least: beside the screen
// when the window is wider than high, below it otherwise.
const KeysBeside = 220;
const KeysBelow = 160;
// Keys in CSS pixels: their height and gap, and the narrowest a key with
// a name (a category of the menu) or without one is laid out.
const KeyHeight = 48;
const KeyGap = 6;
const KeyPadding = 8;
const NamedKeyWidth = 112;
const KeyWidth = 48;

// The screen's size in device pixels for a room of width x height device
// pixels. The desktop's: the largest whole multiple of 640 x 480 that fits,
// at least one. A compact page's: the same where twice fits, else the
// largest size that fits, in whole device pixels with square pixels.
function screenSize(width, height, compact) {
    const fits = Math.min(width / canvas.width, height / canvas.height);
    if (!compact || fits >= 2) {
        const scale = Math.max(1, Math.floor(fits));
        return [canvas.width * scale, canvas.height * scale];
    }
    const quarter = Math.max(1, Math.floor(Math.min(width / 4, height / 3)));
    return [quarter * 4, quarter * 3];
}

// The screen, and the keys' panel where the page is compact, placed on
// whole device pixels.
function fit() {
    const ratio = window.devicePixelRatio || 1;
    const compact = compactQuery.matches;
    const windowWidth = root.clientWidth;
    const windowHeight = root.clientHeight;
    const beside = compact && windowWidth > windowHeight;
    const roomWidth = (windowWidth - (beside ? KeysBeside : 0)) * ratio;
    const roomHeight = (windowHeight - (compact && !beside ? KeysBelow : 0)) * ratio;
    const [width, height] = screenSize(roomWidth, roomHeight, compact);
    let left = Math.max(0, Math.floor((windowWidth * ratio - width) / 2));
    let top = Math.max(0, Math.floor((windowHeight * ratio - height) / 2));
    if (beside) {
        left = 0;
    } else if (compact) {
        top = 0;
    }
    Object.assign(canvas.style, {
        width: `${width / ratio}px`,
        height: `${height / ratio}px`,
        left: `${left / ratio}px`,
        top: `${top / ratio}px`,
    });
    const panel = beside
        ? {left: width / ratio, top: 0, width: windowWidth - width / ratio, height: windowHeight}
        : {left: 0, top: height / ratio, width: windowWidth, height: windowHeight - height / ratio};
    layKeys(compact, panel);
}

// The keys of the offer in as few rows as their width allows, and in more
// columns where the rows would not fit the panel's height. They are made
// only where they show: a desktop's page makes none.
function layKeys(compact, panel) {
    const count = offer.keys.length;
    keyPanel.hidden = !compact || count === 0;
    if (count === 0 && keysShown !== offer) {
        // No key of an earlier wait stays behind, shown or not.
        keysShown = offer;
        keyPanel.replaceChildren();
    }
    if (keyPanel.hidden) {
        return;
    }
    if (keysShown !== offer) {
        showKeys();
    }
    const named = offer.keys.some(key => key.name !== "");
    const inner = size => size - 2 * KeyPadding + KeyGap;
    const keyWidth = named ? NamedKeyWidth : KeyWidth;
    const widest = Math.max(1, Math.floor(inner(panel.width) / (keyWidth + KeyGap)));
    const tallest = Math.max(1, Math.floor(inner(panel.height) / (KeyHeight + KeyGap)));
    const columns = Math.min(count, Math.max(widest, Math.ceil(count / tallest)));
    Object.assign(keyPanel.style, {
        left: `${panel.left}px`,
        top: `${panel.top}px`,
        width: `${panel.width}px`,
        height: `${panel.height}px`,
        gridTemplateColumns: `repeat(${columns}, 1fr)`,
    });
}

// The page's keys for the offer: each sends its key as the keyboard would.
function showKeys() {
    keysShown = offer;
    const buttons = offer.keys.map(({caption, name}, index) => {
        const button = document.createElement("button");
        button.type = "button";
        button.tabIndex = -1;
        const face = document.createElement("span");
        face.textContent = caption;
        button.append(face);
        // A word ("Heitä") on a key as narrow as a digit's takes smaller letters.
        button.classList.toggle("word", [...caption].length > 1);
        if (name !== "") {
            const label = document.createElement("span");
            label.className = "name";
            label.textContent = name;
            button.append(label);
        }
        button.addEventListener("pointerdown", event => {
            // A mouse presses a key with its main button only (the page
            // keeps the others from doing anything, below).
            if (event.pointerType === "mouse" && event.button !== 0) {
                return;
            }
            // The keyboard's focus stays where it was.
            event.preventDefault();
            lastPointer = event.pointerType;
            button.classList.add("pressed");
            game?.offeredKey(index);
        });
        for (const end of ["pointerup", "pointercancel", "pointerleave"]) {
            button.addEventListener(end, () => button.classList.remove("pressed"));
        }
        return button;
    });
    keyPanel.replaceChildren(...buttons);
}

// The focus goes where the player's keys must go: the name field while the
// game waits for a line typed on the device's keyboard, the canvas otherwise.
function focusKeys(typing) {
    const target = typing ? theNameField() : canvas;
    if (document.activeElement !== target) {
        target.focus({preventScroll: true});
    }
}

function offerInput(offered) {
    const same = offered.kind === offer.kind &&
        JSON.stringify(offered.keys) === JSON.stringify(offer.keys);
    if (!same) {
        offer = offered;
        if (compactQuery.matches) {
            fit();
        }
    }
    if (offer.kind === "line") {
        theNameField().value = "";
        if (lastPointer !== "mouse") {
            focusKeys(true);
        }
    } else if (document.activeElement === nameField) {
        // The device's keyboard goes away with the field's focus.
        focusKeys(false);
    }
}

function showFocus() {
    const focused = document.activeElement === canvas || document.activeElement === nameField;
    veil.hidden = coarseQuery.matches || (focused && document.hasFocus());
}

function toggleFullscreen() {
    const change = document.fullscreenElement ? document.exitFullscreen()
                                              : root.requestFullscreen();
    change?.catch(() => {});
}

const page = {
    present(pixels, width, height) {
        screen.putImageData(new ImageData(pixels, width, height), 0, 0);
    },
    bell() {
        bell.ring();
    },
    waiting() {
        root.dataset.waits = String(Number(root.dataset.waits) + 1);
        root.dataset.game = "waiting";
    },
    running() {
        root.dataset.game = "running";
    },
    offer: offerInput,
};

async function play(module) {
    playAgain.hidden = true;
    delete root.dataset.exitStatus;
    root.dataset.game = "loading";
    game = new Game(module, page);
    canvas.focus();
    const status = await game.run();
    root.dataset.exitStatus = String(status);
    root.dataset.game = "ended";
    game = null;
    offerInput(NoOffer);
    playAgain.hidden = false;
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

// The device's keyboard in the name field: typed text, the editing keys and
// an input method's composition, each once. A key the keyboard path took
// (keydown) is kept from the field, so nothing comes twice.
function theNameField() {
    if (nameField) {
        return nameField;
    }
    nameField = document.createElement("input");
    Object.assign(nameField, {id: "name-field", type: "text", tabIndex: -1, autocomplete: "off",
                              autocapitalize: "off", spellcheck: false, enterKeyHint: "done"});
    nameField.setAttribute("autocorrect", "off");
    nameField.setAttribute("aria-label", "Nimi");
    nameField.addEventListener("keydown", keyDown);
    nameField.addEventListener("focus", showFocus);
    nameField.addEventListener("blur", showFocus);
    nameField.addEventListener("beforeinput", event => {
        // A composition goes by its own events, and cannot be refused.
        if (event.isComposing || event.inputType.includes("Composition")) {
            return;
        }
        event.preventDefault();
        switch (event.inputType) {
        case "insertText":
        case "insertFromPaste":
        case "insertFromDrop":
            game?.textInput("TEXT_INSERT",
                            event.data ?? event.dataTransfer?.getData("text/plain") ?? "");
            break;
        case "deleteContentBackward":
            game?.textInput("TEXT_DELETE_BACKWARD");
            break;
        case "deleteContentForward":
            game?.textInput("TEXT_DELETE_FORWARD");
            break;
        case "insertLineBreak":
        case "insertParagraph":
            game?.textInput("TEXT_LINE_BREAK");
            break;
        }
    });
    nameField.addEventListener("compositionupdate", event => {
        game?.textInput("TEXT_COMPOSE", event.data);
    });
    nameField.addEventListener("compositionend", event => {
        game?.textInput("TEXT_END_COMPOSITION", event.data);
        nameField.value = "";
    });
    document.body.append(nameField);
    return nameField;
}

// A press on the screen, at the framebuffer pixel under it: the game says
// what it means there (a die, the throw caption, a menu line, anywhere in
// the final wait). While the name is typed, a finger's press brings the
// device's keyboard back.
canvas.addEventListener("pointerdown", event => {
    if (!event.isPrimary || (event.pointerType === "mouse" && event.button !== 0)) {
        return;
    }
    // No mouse events, text selection or focus of the browser's own follow.
    event.preventDefault();
    lastPointer = event.pointerType;
    focusKeys(offer.kind === "line" && lastPointer !== "mouse");
    const box = canvas.getBoundingClientRect();
    const pixel = (at, start, size, count) =>
        Math.min(count - 1, Math.max(0, Math.floor((at - start) * count / size)));
    game?.pointerDown(pixel(event.clientX, box.left, box.width, canvas.width),
                      pixel(event.clientY, box.top, box.height, canvas.height));
});
// Some devices bring up their keyboard only for a focus given in a click.
canvas.addEventListener("click", event => {
    if (offer.kind === "line" && event.pointerType !== "mouse") {
        focusKeys(true);
    }
});

canvas.addEventListener("keydown", keyDown);
for (const target of [canvas, window]) {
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
veil.addEventListener("click", () => canvas.focus());
window.addEventListener("resize", fit);
compactQuery.addEventListener("change", fit);
coarseQuery.addEventListener("change", showFocus);

// A change of devicePixelRatio (zoom, another monitor) fits the canvas again.
function watchPixelRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`)
        .addEventListener("change", () => {
            fit();
            watchPixelRatio();
        }, {once: true});
}

fit();
watchPixelRatio();
canvas.focus();
showFocus();

const module = await loadModule(new URL("jatsi.wasm", import.meta.url));
playAgain.addEventListener("click", () => play(module));
play(module);
keepOffline();
