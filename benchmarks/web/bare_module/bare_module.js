// The game's module compiled and instantiated, every function it imports
// one that does nothing, and none of its own called; then one black frame,
// opaque, as the bare page puts it, and the page waits for nothing.

const module = await WebAssembly.compileStreaming(fetch("jatsi.wasm"));
const imports = {};
for (const {module: from, name, kind} of WebAssembly.Module.imports(module)) {
    if (kind === "function") {
        imports[from] ??= {};
        imports[from][name] = () => 0;
    }
}
await WebAssembly.instantiate(module, imports);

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
