// The page: the canvas at a whole-number scale, the keyboard focus, the
// game's state on <html data-game data-waits>, and a fresh game for each
// click on "Play again". Nothing runs between events: no timer, no
// animation loop.

import {Bell} from "./bell.js";
import {Game, loadModule} from "./host.js";

const root = document.documentElement;
const canvas = document.getElementById("screen");
const veil = document.getElementById("veil");
const playAgain = document.getElementById("play-again");
const screen = canvas.getContext("2d", {alpha: false});
const bell = new Bell();
let game = null;

// The largest whole multiple of the canvas's 640 x 480 in device pixels
// that fits the window (at least one), centred on whole device pixels.
function fit() {
    const ratio = window.devicePixelRatio || 1;
    const roomWidth = root.clientWidth * ratio;
    const roomHeight = root.clientHeight * ratio;
    const scale = Math.max(
        1, Math.floor(Math.min(roomWidth / canvas.width, roomHeight / canvas.height)));
    const width = canvas.width * scale;
    const height = canvas.height * scale;
    Object.assign(canvas.style, {
        width: `${width / ratio}px`,
        height: `${height / ratio}px`,
        left: `${Math.max(0, Math.floor((roomWidth - width) / 2)) / ratio}px`,
        top: `${Math.max(0, Math.floor((roomHeight - height) / 2)) / ratio}px`,
    });
}

// A change of devicePixelRatio (zoom, another monitor) fits the canvas again.
function watchPixelRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`)
        .addEventListener("change", () => {
            fit();
            watchPixelRatio();
        }, {once: true});
}

function showFocus() {
    veil.hidden = document.activeElement === canvas && document.hasFocus();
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
    playAgain.hidden = false;
}

canvas.addEventListener("keydown", event => {
    if (!game) {
        return;
    }
    const outcome = game.keyDown(event);
    if (outcome.taken) {
        event.preventDefault();
    }
    if (outcome.fullscreen) {
        toggleFullscreen();
    }
});
canvas.addEventListener("focus", showFocus);
canvas.addEventListener("blur", showFocus);
window.addEventListener("focus", showFocus);
window.addEventListener("blur", showFocus);
veil.addEventListener("click", () => canvas.focus());
window.addEventListener("resize", fit);
fit();
watchPixelRatio();
canvas.focus();
showFocus();

const module = await loadModule(new URL("jatsi.wasm", import.meta.url));
playAgain.addEventListener("click", () => play(module));
play(module);
