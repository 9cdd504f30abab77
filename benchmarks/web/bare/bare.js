// One black frame, opaque, in the canvas's backing store, and then the
// page waits for nothing: no listener, no timer.

const root = document.documentElement;
const canvas = document.getElementById("screen");
const black = new Uint8ClampedArray(canvas.width * canvas.height * 4);
for (let alpha = 3; alpha < black.length; alpha += 4) {
    black[alpha] = 255;
}
canvas
    .getContext("2d", {alpha: false})
    .putImageData(new ImageData(black, canvas.width, canvas.height), 0, 0);
root.dataset.waits = "1";
root.dataset.game = "waiting";
