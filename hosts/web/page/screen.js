// The screen: the 640 x 480 canvas at a whole-number scale on whole device
// pixels, the frames the game puts on it, and the presses on it, each at the
// framebuffer pixel under it. The room beside or below it where the page is
// compact goes to the callback, for the page's keys.
//
// The presses on the canvas are here, not with the rest of the input in
// main.js, because only the screen knows where each of its pixels is.
//
// While the coach is on, the screen also leaves room for its advice: beside
// or below it on a desktop, whichever keeps the screen the larger, and on a
// compact page above the keys, in their room.

export class Screen {
    // layout: the keys' room in CSS pixels ({keysBeside, keysBelow}), and
    // the coach's ({coachBeside, coachBelow, coachAboveKeys}). callbacks:
    // laid(compact, panel, advice) after each fit, with the room left for
    // the keys and, while the coach is on, the room for its advice (else
    // null), each as {left, top, width, height} in CSS pixels;
    // pressed(x, y, pointerType) for a primary press on the screen (the
    // mouse's main button only); clicked(pointerType).
    constructor(canvas, layout, {laid, pressed, clicked}) {
        this.canvas = canvas;
        this.layout = layout;
        this.laid = laid;
        this.context = canvas.getContext("2d", {alpha: false});
        // Whether the screen leaves room for the coach's advice.
        this.coaching = false;
        // A phone or a tablet, or a window too small for the desktop's
        // screen: the keys of the wait show beside or below the screen,
        // which fills the room it has.
        this.compactQuery = matchMedia(
            "(pointer: coarse), (max-width: 639.98px), (max-height: 479.98px)",
        );
        canvas.addEventListener("pointerdown", event => {
            if (!event.isPrimary || (event.pointerType === "mouse" && event.button !== 0)) {
                return;
            }
            // No mouse events, text selection or focus of the browser's own follow.
            event.preventDefault();
            const [x, y] = this.pixelAt(event.clientX, event.clientY);
            pressed(x, y, event.pointerType);
        });
        canvas.addEventListener("click", event => clicked(event.pointerType));
        window.addEventListener("resize", () => this.fit());
        this.compactQuery.addEventListener("change", () => this.fit());
        this.watchPixelRatio();
    }

    get compact() {
        return this.compactQuery.matches;
    }

    present(pixels, width, height) {
        this.context.putImageData(new ImageData(pixels, width, height), 0, 0);
    }

    // The framebuffer pixel under the CSS point (clientX, clientY), the
    // nearest edge's for a point just outside.
    pixelAt(clientX, clientY) {
        const box = this.canvas.getBoundingClientRect();
        const pixel = (at, start, size, count) =>
            Math.min(count - 1, Math.max(0, Math.floor(((at - start) * count) / size)));
        return [
            pixel(clientX, box.left, box.width, this.canvas.width),
            pixel(clientY, box.top, box.height, this.canvas.height),
        ];
    }

    // The screen's size in device pixels for a room of width x height device
    // pixels. The desktop's: the largest whole multiple of 640 x 480 that
    // fits, at least one. A compact page's: the same where twice fits, else
    // the largest size that fits, in whole device pixels with square pixels.
    sizeFor(width, height, compact) {
        const {width: framebufferWidth, height: framebufferHeight} = this.canvas;
        const fits = Math.min(width / framebufferWidth, height / framebufferHeight);
        if (!compact || fits >= 2) {
            const scale = Math.max(1, Math.floor(fits));
            return [framebufferWidth * scale, framebufferHeight * scale];
        }
        const quarter = Math.max(1, Math.floor(Math.min(width / 4, height / 3)));
        return [quarter * 4, quarter * 3];
    }

    // The screen placed on whole device pixels; the keys' room, beside the
    // screen when the window is wider than high, below it otherwise, goes to
    // laid(), and so does the coach's room while it is on.
    fit() {
        if (this.coaching) {
            this.fitWithAdvice();
            return;
        }
        const {keysBeside, keysBelow} = this.layout;
        const root = document.documentElement;
        const ratio = window.devicePixelRatio || 1;
        const compact = this.compact;
        const windowWidth = root.clientWidth;
        const windowHeight = root.clientHeight;
        const beside = compact && windowWidth > windowHeight;
        const roomWidth = (windowWidth - (beside ? keysBeside : 0)) * ratio;
        const roomHeight = (windowHeight - (compact && !beside ? keysBelow : 0)) * ratio;
        const [width, height] = this.sizeFor(roomWidth, roomHeight, compact);
        let left = Math.max(0, Math.floor((windowWidth * ratio - width) / 2));
        let top = Math.max(0, Math.floor((windowHeight * ratio - height) / 2));
        if (beside) {
            left = 0;
        } else if (compact) {
            top = 0;
        }
        this.place(width, height, left, top, ratio);
        const panel = beside
            ? {
                  left: width / ratio,
                  top: 0,
                  width: windowWidth - width / ratio,
                  height: windowHeight,
              }
            : {
                  left: 0,
                  top: height / ratio,
                  width: windowWidth,
                  height: windowHeight - height / ratio,
              };
        this.laid(compact, panel, null);
    }

    place(width, height, left, top, ratio) {
        Object.assign(this.canvas.style, {
            width: `${width / ratio}px`,
            height: `${height / ratio}px`,
            left: `${left / ratio}px`,
            top: `${top / ratio}px`,
        });
    }

    // The layout while the coach is on. A desktop's page puts the screen and
    // the advice together in the middle of the window, the advice beside the
    // screen or below it; a compact page keeps the keys' layout, with the
    // advice on top of the keys' room and that room the larger for it below
    // the screen.
    fitWithAdvice() {
        const {keysBeside, keysBelow, coachBeside, coachBelow, coachAboveKeys} = this.layout;
        const root = document.documentElement;
        const ratio = window.devicePixelRatio || 1;
        const compact = this.compact;
        const windowWidth = root.clientWidth;
        const windowHeight = root.clientHeight;
        let beside;
        let width;
        let height;
        if (compact) {
            beside = windowWidth > windowHeight;
            const roomWidth = (windowWidth - (beside ? keysBeside : 0)) * ratio;
            const roomHeight = (windowHeight - (beside ? 0 : keysBelow + coachAboveKeys)) * ratio;
            [width, height] = this.sizeFor(roomWidth, roomHeight, compact);
        } else {
            const besideSize = this.sizeFor(
                (windowWidth - coachBeside) * ratio,
                windowHeight * ratio,
                false,
            );
            const belowSize = this.sizeFor(
                windowWidth * ratio,
                (windowHeight - coachBelow) * ratio,
                false,
            );
            beside = besideSize[0] >= belowSize[0];
            [width, height] = beside ? besideSize : belowSize;
        }
        let left = 0;
        let top = 0;
        if (!compact) {
            const groupWidth = width + (beside ? coachBeside * ratio : 0);
            const groupHeight = height + (beside ? 0 : coachBelow * ratio);
            left = Math.max(0, Math.floor((windowWidth * ratio - groupWidth) / 2));
            top = Math.max(0, Math.floor((windowHeight * ratio - groupHeight) / 2));
        } else if (!beside) {
            left = Math.max(0, Math.floor((windowWidth * ratio - width) / 2));
        } else {
            top = Math.max(0, Math.floor((windowHeight * ratio - height) / 2));
        }
        this.place(width, height, left, top, ratio);
        const screenRight = (left + width) / ratio;
        const screenBottom = (top + height) / ratio;
        const rest = beside
            ? {left: screenRight, top: 0, width: windowWidth - screenRight, height: windowHeight}
            : {left: 0, top: screenBottom, width: windowWidth, height: windowHeight - screenBottom};
        if (!compact) {
            const advice = beside
                ? {
                      left: screenRight,
                      top: top / ratio,
                      width: Math.min(rest.width, coachBeside),
                      height: height / ratio,
                  }
                : {
                      left: left / ratio,
                      top: screenBottom,
                      width: width / ratio,
                      height: Math.min(rest.height, coachBelow),
                  };
            this.laid(compact, rest, advice);
            return;
        }
        const above = Math.min(coachAboveKeys, rest.height / 2);
        const advice = {...rest, height: above};
        const panel = {...rest, top: rest.top + above, height: rest.height - above};
        this.laid(compact, panel, advice);
    }

    // A change of devicePixelRatio (zoom, another monitor) fits the canvas again.
    watchPixelRatio() {
        matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener(
            "change",
            () => {
                this.fit();
                this.watchPixelRatio();
            },
            {once: true},
        );
    }
}
