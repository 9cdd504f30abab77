// The headless host's key scripts played as real key presses of a Finnish
// keyboard, through the DevTools protocol (Input.dispatchKeyEvent).
//
// A script is the text of a key script file: lines starting with '#' are
// comments; a plain character stands for itself, and <Enter>, <Esc>, <Tab>,
// <Backspace>, <Space>, <Shift>, <Ctrl+C>, <F1>..<F12>, <Home>, <End>, <Up>,
// <Down>, <Left>, <Right>, <PgUp>, <PgDn>, <Insert>, <Delete> and <0xNN> (one
// code page 437 byte) name the others; blanks between tokens are ignored.
// Each token is one press, as the headless host takes one at each wait.

const Modifier = {alt: 1, ctrl: 2, meta: 4, shift: 8};

// The keys without a character, as Chromium names them (key, code and the
// Windows virtual key code it wants with them).
const NamedKeys = {
    Enter: {key: "Enter", code: "Enter", keyCode: 13, text: "\r"},
    Esc: {key: "Escape", code: "Escape", keyCode: 27},
    Tab: {key: "Tab", code: "Tab", keyCode: 9},
    Backspace: {key: "Backspace", code: "Backspace", keyCode: 8},
    Home: {key: "Home", code: "Home", keyCode: 36},
    End: {key: "End", code: "End", keyCode: 35},
    Up: {key: "ArrowUp", code: "ArrowUp", keyCode: 38},
    Down: {key: "ArrowDown", code: "ArrowDown", keyCode: 40},
    Left: {key: "ArrowLeft", code: "ArrowLeft", keyCode: 37},
    Right: {key: "ArrowRight", code: "ArrowRight", keyCode: 39},
    PgUp: {key: "PageUp", code: "PageUp", keyCode: 33},
    PgDn: {key: "PageDown", code: "PageDown", keyCode: 34},
    Insert: {key: "Insert", code: "Insert", keyCode: 45},
    Delete: {key: "Delete", code: "Delete", keyCode: 46},
};
for (let n = 1; n <= 12; ++n) {
    NamedKeys[`F${n}`] = {key: `F${n}`, code: `F${n}`, keyCode: 111 + n};
}

// Where the characters that are not letters or digits sit on a Finnish
// keyboard: [code, Windows key code, with Shift].
const FinnishSymbols = {
    " ": ["Space", 32, false],
    "+": ["Minus", 187, false],
    "?": ["Minus", 187, true],
    "-": ["Slash", 189, false],
    _: ["Slash", 189, true],
    ",": ["Comma", 188, false],
    ";": ["Comma", 188, true],
    ".": ["Period", 190, false],
    ":": ["Period", 190, true],
    "'": ["Backslash", 191, false],
    "*": ["Backslash", 191, true],
    "<": ["IntlBackslash", 226, false],
    ">": ["IntlBackslash", 226, true],
    "!": ["Digit1", 49, true],
    '"': ["Digit2", 50, true],
    "#": ["Digit3", 51, true],
    "%": ["Digit5", 53, true],
    "&": ["Digit6", 54, true],
    "/": ["Digit7", 55, true],
    "(": ["Digit8", 56, true],
    ")": ["Digit9", 57, true],
    "=": ["Digit0", 48, true],
    ä: ["Quote", 222, false],
    Ä: ["Quote", 222, true],
    ö: ["Semicolon", 192, false],
    Ö: ["Semicolon", 192, true],
    å: ["BracketLeft", 221, false],
    Å: ["BracketLeft", 221, true],
};

// The characters a Finnish keyboard types with AltGr: [code, Windows key
// code]. Chromium on Linux reports them with neither Control nor Alt.
const FinnishAltGr = {
    "@": ["Digit2", 50],
    "£": ["Digit3", 51],
    $: ["Digit4", 52],
    "{": ["Digit7", 55],
    "[": ["Digit8", 56],
    "]": ["Digit9", 57],
    "}": ["Digit0", 48],
    "\\": ["Minus", 187],
    "|": ["IntlBackslash", 226],
};

// Letters a Finnish keyboard types with a dead accent key first.
const DeadKeyLetters = {
    é: {dead: {code: "Equal", keyCode: 219}, code: "KeyE", keyCode: 69},
    ü: {dead: {code: "BracketRight", keyCode: 186}, code: "KeyU", keyCode: 85},
};

// The code page 437 bytes above 0x7F that the scripts type.
const Cp437Letters = {
    0x81: "ü",
    0x82: "é",
    0x84: "ä",
    0x86: "å",
    0x8e: "Ä",
    0x8f: "Å",
    0x94: "ö",
    0x99: "Ö",
    0x9c: "£",
};

// The control characters a key gives of itself; the others come from
// Control and a letter.
const ControlKeys = {0x08: "Backspace", 0x09: "Tab", 0x0d: "Enter", 0x1b: "Esc"};

// One press of a key that types a character.
function characterPress(character) {
    const dead = DeadKeyLetters[character];
    if (dead) {
        return {
            key: character,
            code: dead.code,
            keyCode: dead.keyCode,
            text: character,
            modifiers: 0,
            dead: dead.dead,
        };
    }
    let code;
    let keyCode;
    let shift;
    if (/^[a-zA-Z]$/.test(character)) {
        code = `Key${character.toUpperCase()}`;
        keyCode = character.toUpperCase().charCodeAt(0);
        shift = character !== character.toLowerCase();
    } else if (/^[0-9]$/.test(character)) {
        code = `Digit${character}`;
        keyCode = character.charCodeAt(0);
        shift = false;
    } else if (FinnishSymbols[character]) {
        [code, keyCode, shift] = FinnishSymbols[character];
    } else if (FinnishAltGr[character]) {
        [code, keyCode] = FinnishAltGr[character];
        return {key: character, code, keyCode, text: character, modifiers: 0, altGraph: true};
    } else {
        throw new Error(`no key of a Finnish keyboard types '${character}'`);
    }
    return {key: character, code, keyCode, text: character, modifiers: shift ? Modifier.shift : 0};
}

function controlPress(letter) {
    return {
        key: letter,
        code: `Key${letter.toUpperCase()}`,
        keyCode: letter.toUpperCase().charCodeAt(0),
        modifiers: Modifier.ctrl,
    };
}

function bytePress(byte) {
    if (Cp437Letters[byte]) {
        return characterPress(Cp437Letters[byte]);
    }
    if (byte >= 0x20 && byte < 0x7f) {
        return characterPress(String.fromCharCode(byte));
    }
    if (ControlKeys[byte]) {
        return {...NamedKeys[ControlKeys[byte]], modifiers: 0};
    }
    if (byte >= 1 && byte <= 26) {
        return controlPress(String.fromCharCode(0x60 + byte));
    }
    throw new Error(`no key gives the byte 0x${byte.toString(16)}`);
}

function namedPress(name) {
    if (name === "Space") {
        return characterPress(" ");
    }
    if (name === "Shift") {
        return {
            modifierOnly: true,
            key: "Shift",
            code: "ShiftLeft",
            keyCode: 16,
            modifiers: Modifier.shift,
            location: 1,
        };
    }
    if (name === "Ctrl+C") {
        return controlPress("c");
    }
    if (NamedKeys[name]) {
        return {...NamedKeys[name], modifiers: 0};
    }
    const byte = /^0x[0-9a-fA-F]{2}$/.test(name) ? Number.parseInt(name.slice(2), 16) : NaN;
    if (!Number.isNaN(byte)) {
        return bytePress(byte);
    }
    throw new Error(`key token <${name}> has no key in the browser`);
}

// The presses of a key script, each with the token it came from.
export function parseKeyScript(script) {
    const text = script
        .split("\n")
        .filter(line => line !== "" && !line.startsWith("#"))
        .join("\n");
    const presses = [];
    for (let i = 0; i < text.length;) {
        const c = text[i];
        if (" \n\r\t".includes(c)) {
            ++i;
        } else if (c === "<") {
            const close = text.indexOf(">", i + 1);
            if (close < 0) {
                throw new Error("unclosed key token");
            }
            const token = text.slice(i, close + 1);
            presses.push({token, ...namedPress(text.slice(i + 1, close))});
            i = close + 1;
        } else {
            presses.push({token: c, ...characterPress(c)});
            ++i;
        }
    }
    return presses;
}

// The DevTools key events of one press, in order.
export function keyEvents(press) {
    const {key, code, keyCode, modifiers, location = 0} = press;
    const base = {
        key,
        code,
        windowsVirtualKeyCode: keyCode,
        nativeVirtualKeyCode: keyCode,
        location,
    };
    if (press.modifierOnly) {
        return [
            {type: "rawKeyDown", ...base, modifiers},
            {type: "keyUp", ...base, modifiers: 0},
        ];
    }
    const events = [];
    if (press.dead) {
        const dead = {
            key: "Dead",
            code: press.dead.code,
            windowsVirtualKeyCode: press.dead.keyCode,
            nativeVirtualKeyCode: press.dead.keyCode,
            modifiers: 0,
        };
        events.push({type: "rawKeyDown", ...dead}, {type: "keyUp", ...dead});
    }
    const down =
        press.text === undefined
            ? {type: "rawKeyDown", ...base, modifiers}
            : {type: "keyDown", ...base, modifiers, text: press.text};
    events.push(down, {type: "keyUp", ...base, modifiers});
    return events;
}

// Presses one key in the page of a DevTools session; resolves once the page
// has handled every event of it.
export async function sendPress(session, press) {
    for (const event of keyEvents(press)) {
        await session.send("Input.dispatchKeyEvent", event);
    }
}
