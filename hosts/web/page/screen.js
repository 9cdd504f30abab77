// The screen: the 640 x 480 canvas at a whole-number scale on whole device
// pixels, the frames the game puts on it, and the presses on it, each at the
// framebuffer pixel under it; and the page's rooms around it (layOut), which
// go to the callback for the page's own elements.
//
// The presses on the canvas are here, not with the rest of the input in
// main.js, because only the screen knows where each of its pixels is.
//
// The picture is the game's: no element of the page ever lies on it. Each
// has a room of its own beside or below the screen: the coach's switch and
// the play-again button, the coach's advice while it is on, the notice of
// a list that was not saved while it shows, and on a compact page the keys
// of each wait.

const FramebufferWidth = 640;
const FramebufferHeight = 480;

// The largest whole multiple of 640 x 480 that fits in width x height
// device pixels; 0 where not even one does.
function wholeScale(width, height) {
    return Math.max(0, Math.floor(Math.min(width / FramebufferWidth, height / FramebufferHeight)));
}

// A compact page's screen for a room of width x height device pixels: a
// whole multiple of 640 x 480 where twice fits, else the largest size that
// fits, in whole device pixels with square pixels (at least 4 x 3).
function compactSize(width, height) {
    const scale = wholeScale(width, height);
    if (scale >= 2) {
        return [FramebufferWidth * scale, FramebufferHeight * scale];
    }
    const quarter = Math.max(1, Math.floor(Math.min(width / 4, height / 3)));
    return [quarter * 4, quarter * 3];
}

// Where everything goes in a window of width x height CSS pixels at this
// device pixel ratio (deviceWidth: its width in device pixels where the
// caller knows it better than width x ratio does, a zoom's CSS width being
// no whole number). sizes: the rooms' sizes in CSS pixels, as index.html's
// style sets them (main.js reads them): the controls' row on a desktop
// (controlsHeight high, at least controlsWidth wide where it stands beside
// the screen), the switch's room (switchWidth wide, switchHeight high on a
// compact page), the keys' (keysBeside, keysBelow, and at the least one row
// of keyHeight within keyPadding), the coach's (coachBeside, coachBelow,
// coachAboveKeys) and the notice's (noticeHeight high where it has a room
// of its own, at least noticeWidth wide beside the button's room of
// buttonWidth where it shares the controls' row). coarse: fingers are the
// pointer; coaching: the coach's switch is on; noticing: the notice shows.
//
// A desktop's page (a mouse, a window of at least 640 x 480 CSS pixels
// with room for the screen at least once and its controls) shows the screen at the largest whole multiple of 640 x 480
// that leaves the controls' row, and the coach's advice while it is on,
// room below or beside it: whichever keeps the screen the larger, below
// where both do alone, beside where both do with the coach; screen and
// rooms together in the middle of the window. Where even one 640 x 480
// leaves no room with the coach's advice at its full size, the advice takes
// what is left below or beside the controls. A compact page (a phone, a
// tablet: fingers as the pointer) puts the screen at the window's left or top
// edge and everything else beside it (a window wider than high) or below
// it: the switch's row first (beside the screen, under the screen where
// the height leaves it room), the coach's advice below that, and the keys
// in the rest, where the play-again button shows too once the game has
// ended and the keys have gone.
//
// The notice takes no room from the screen where it can help it: on a
// desktop it shares the controls' row, between the button and the switch,
// where the row below the screen is wide enough, and stands under the
// controls where they are beside the screen (the advice below it), or at
// the top of the advice's room below a narrower row; only
// where neither leaves it room does it get a row of its own, as high as
// the controls', under everything below the screen, at the screen's cost
// where the window has no room to spare. On a compact page it goes above the keys, which keep at
// least one row, and the advice shares what is left with them.
//
// With a mouse, a window that leaves a desktop's screen no room (one
// zoomed in, mostly: the browser's zoom makes the CSS pixels larger and
// fewer, the window's device pixels staying) gets a page that reads down:
// the screen at the top, as wide as its 640 CSS pixels (at this zoom) or
// least device pixels, whichever is wider, but no wider than the window,
// at a whole multiple of 640 x 480 device pixels where twice fits, else at
// that width; below it, as on a compact page, the switch's row, the
// coach's advice, the notice and the keys; the page as high as that takes,
// scrolled where it is higher than the window. least (device pixels) is
// the width of the screen before the zoom grew in the same window
// (Screen.fit keeps it): a desktop whose controls the larger CSS pixels
// leave no room below or beside its screen reads down too rather than
// make the screen smaller, so the screen grows with the zoom, up to the
// window's width, and never shrinks.
//
// Returns {compact, reads, height, screen, switchRoom, buttonRoom, advice,
// notice, keys}: whether the keys show, whether the page reads down, the
// page's height in CSS pixels (the window's, or more where the page reads
// down), the screen {left, top, width, height} in device pixels, the others
// in CSS pixels (advice null while the coach is off, notice null while it
// does not show, keys null on a desktop).
export function layOut(
    {width, height, ratio, deviceWidth},
    sizes,
    {coarse, coaching, noticing = false, least = 0},
) {
    const window = {width, height, ratio, deviceWidth};
    if (coarse) {
        return compactLayout(window, sizes, coaching, noticing);
    }
    if (width >= FramebufferWidth && height >= FramebufferHeight) {
        const desktop = desktopLayout(window, sizes, coaching, noticing, 0);
        const kept = layout => layout && layout.screen.width >= least;
        if (kept(desktop) && (!noticing || desktop.notice)) {
            return desktop;
        }
        const withRow =
            desktop && desktopLayout(window, sizes, coaching, true, sizes.controlsHeight);
        if (kept(withRow) && withRow.notice) {
            return withRow;
        }
    }
    return readingLayout(window, sizes, coaching, noticing, least);
}

function readingLayout({width, height, ratio, deviceWidth}, sizes, coaching, noticing, least) {
    const {switchWidth, switchHeight, coachAboveKeys, keysBelow, noticeHeight} = sizes;
    const windowWidth = deviceWidth ?? Math.floor(width * ratio);
    const wanted = Math.min(windowWidth, Math.max(FramebufferWidth * ratio, least));
    const [screenWidth, screenHeight] = compactSize(wanted, Infinity);
    const left = Math.max(0, Math.floor((width * ratio - screenWidth) / 2));
    const bottom = screenHeight / ratio;
    const switchRoom = {
        left: width - switchWidth,
        top: bottom,
        width: switchWidth,
        height: switchHeight,
    };
    const adviceTop = bottom + switchHeight;
    const advice = coaching ? {left: 0, top: adviceTop, width, height: coachAboveKeys} : null;
    const noticeTop = adviceTop + (coaching ? coachAboveKeys : 0);
    const notice = noticing ? {left: 0, top: noticeTop, width, height: noticeHeight} : null;
    const keysTop = noticeTop + (noticing ? noticeHeight : 0);
    const pageHeight = Math.max(height, keysTop + keysBelow);
    const keys = {left: 0, top: keysTop, width, height: pageHeight - keysTop};
    return {
        compact: true,
        reads: true,
        height: pageHeight,
        screen: {left, top: 0, width: screenWidth, height: screenHeight},
        switchRoom,
        buttonRoom: keys,
        advice,
        notice,
        keys,
    };
}

// noticeRow: the height of the notice's own row under everything below the
// screen, or 0 for none.
function desktopLayout({width, height, ratio}, sizes, coaching, noticing, noticeRow) {
    const {controlsHeight, controlsWidth, switchWidth, coachBeside, coachBelow} = sizes;
    const {buttonWidth, noticeWidth, noticeHeight} = sizes;
    const besideWidth = coaching ? Math.max(coachBeside, controlsWidth) : controlsWidth;
    const belowHeight = controlsHeight + (coaching ? coachBelow : 0) + noticeRow;
    const scaleBelow = wholeScale(width * ratio, (height - belowHeight) * ratio);
    const scaleBeside = wholeScale((width - besideWidth) * ratio, height * ratio);
    let beside;
    let scale;
    // The room the group of the screen and its rooms keeps beside or below
    // the screen, in CSS pixels.
    let kept;
    if (Math.max(scaleBelow, scaleBeside) >= 1) {
        beside = coaching ? scaleBeside >= scaleBelow : scaleBeside > scaleBelow;
        scale = beside ? scaleBeside : scaleBelow;
        kept = beside ? besideWidth : belowHeight;
    } else if (
        coaching &&
        wholeScale(width * ratio, (height - controlsHeight - noticeRow) * ratio) >= 1
    ) {
        beside = false;
        scale = 1;
        kept = height - (FramebufferHeight * scale) / ratio;
    } else if (coaching && wholeScale((width - controlsWidth) * ratio, height * ratio) >= 1) {
        beside = true;
        scale = 1;
        kept = width - (FramebufferWidth * scale) / ratio;
    } else {
        return null;
    }
    const screenWidth = FramebufferWidth * scale;
    const screenHeight = FramebufferHeight * scale;
    const groupWidth = screenWidth + (beside ? kept * ratio : 0);
    const groupHeight = screenHeight + (beside ? 0 : kept * ratio);
    const left = Math.max(0, Math.floor((width * ratio - groupWidth) / 2));
    const top = Math.max(0, Math.floor((height * ratio - groupHeight) / 2));
    const screen = {left, top, width: screenWidth, height: screenHeight};
    const css = {
        left: left / ratio,
        top: top / ratio,
        right: (left + screenWidth) / ratio,
        bottom: (top + screenHeight) / ratio,
    };
    const row = beside
        ? {
              left: css.right,
              top: css.top,
              width: Math.min(kept, width - css.right),
              height: controlsHeight,
          }
        : {left: css.left, top: css.bottom, width: css.right - css.left, height: controlsHeight};
    let buttonRoom = {...row, width: row.width - switchWidth};
    let notice = null;
    // Under the controls and the notice, beside the screen or below it.
    let adviceTop = row.top + controlsHeight;
    if (noticing && !beside && !noticeRow && buttonRoom.width - buttonWidth >= noticeWidth) {
        notice = {...row, left: row.left + buttonWidth, width: buttonRoom.width - buttonWidth};
        buttonRoom = {...row, width: buttonWidth};
    } else if (noticing && beside && css.bottom - adviceTop >= noticeHeight) {
        notice = {...row, top: adviceTop, height: noticeHeight};
        adviceTop += noticeHeight;
    }
    let advice = null;
    if (coaching) {
        advice = beside
            ? {...row, top: adviceTop, height: css.bottom - adviceTop}
            : {
                  ...row,
                  top: adviceTop,
                  height: Math.min(coachBelow, height - adviceTop - noticeRow),
              };
    }
    // Below the screen, a row too narrow for it leaves the notice the top
    // of the advice's room where that keeps as much again.
    if (noticing && !notice && !noticeRow && !beside && advice?.height >= 2 * controlsHeight) {
        notice = {...row, top: advice.top};
        advice = {
            ...advice,
            top: advice.top + controlsHeight,
            height: advice.height - controlsHeight,
        };
    }
    if (noticing && noticeRow > 0 && !beside) {
        notice = {
            ...row,
            top: advice ? advice.top + advice.height : adviceTop,
            height: noticeRow,
        };
    }
    return {
        compact: false,
        reads: false,
        height,
        screen,
        switchRoom: {...row, left: row.left + row.width - switchWidth, width: switchWidth},
        buttonRoom,
        advice,
        notice,
        keys: null,
    };
}

function compactLayout({width, height, ratio}, sizes, coaching, noticing) {
    const {keysBeside, keysBelow, switchWidth, switchHeight, coachAboveKeys} = sizes;
    const {keyHeight, keyPadding, noticeHeight} = sizes;
    const beside = width > height;
    const roomWidth = width - (beside ? keysBeside : 0);
    const roomHeight =
        height - (beside ? 0 : keysBelow + switchHeight + (coaching ? coachAboveKeys : 0));
    const [screenWidth, screenHeight] = compactSize(roomWidth * ratio, roomHeight * ratio);
    let left = 0;
    let top = 0;
    // Beside the keys, the switch stands under the screen where the window
    // is high enough (the screen then in the middle of the height, or as
    // far up as leaves the switch its room), else at the top of the keys'
    // column, which the keys would rather keep.
    let switchUnder = false;
    if (beside) {
        const spare = height * ratio - screenHeight;
        switchUnder = spare >= switchHeight * ratio;
        top = Math.max(0, Math.floor(spare / 2));
        if (switchUnder) {
            top = Math.min(top, Math.floor(spare - switchHeight * ratio));
        }
    } else {
        left = Math.max(0, Math.floor((width * ratio - screenWidth) / 2));
    }
    const right = (left + screenWidth) / ratio;
    const bottom = (top + screenHeight) / ratio;
    const rest = beside
        ? {left: right, top: 0, width: width - right, height}
        : {left: 0, top: bottom, width, height: height - bottom};
    const switchRoom = switchUnder
        ? {left: right - switchWidth, top: bottom, width: switchWidth, height: switchHeight}
        : {
              left: rest.left + rest.width - switchWidth,
              top: rest.top,
              width: switchWidth,
              height: switchHeight,
          };
    const taken = switchUnder ? 0 : switchHeight;
    const below = {...rest, top: rest.top + taken, height: rest.height - taken};
    const noticed = noticing
        ? Math.max(0, Math.min(noticeHeight, below.height - keyHeight - 2 * keyPadding))
        : 0;
    const above = coaching ? Math.min(coachAboveKeys, (below.height - noticed) / 2) : 0;
    const keys = {
        ...below,
        top: below.top + above + noticed,
        height: below.height - above - noticed,
    };
    return {
        compact: true,
        reads: false,
        height,
        screen: {left, top, width: screenWidth, height: screenHeight},
        switchRoom,
        buttonRoom: keys,
        advice: coaching ? {...below, height: above} : null,
        notice: noticing ? {...below, top: below.top + above, height: noticed} : null,
        keys,
    };
}

export class Screen {
    // layout: the rooms' sizes in CSS pixels (layOut's sizes). callbacks:
    // laid(rooms) after each fit, with layOut's rooms; pressed(x, y,
    // pointerType) for a primary press on the screen (the mouse's main
    // button only); clicked(pointerType).
    constructor(canvas, layout, {laid, pressed, clicked}) {
        this.canvas = canvas;
        this.layout = layout;
        this.laid = laid;
        this.context = canvas.getContext("2d", {alpha: false});
        // Whether the screen leaves room for the coach's advice, and for the
        // notice.
        this.coaching = false;
        this.noticing = false;
        // Fingers as the pointer: a phone or a tablet, whose page is compact
        // at any size.
        this.coarseQuery = matchMedia("(pointer: coarse)");
        // Whether the last fit made the page compact: the keys of the wait
        // show beside or below the screen, which fills the room it has.
        this.lastCompact = this.coarseQuery.matches;
        // The last fit's window in device pixels, its ratio, the least width
        // of the screen it kept (layOut's least) and the width it gave.
        this.lastFit = null;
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
        this.coarseQuery.addEventListener("change", () => this.fit());
        this.watchPixelRatio();
    }

    get compact() {
        return this.lastCompact;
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

    // The screen placed on whole device pixels, and the page's rooms around
    // it (layOut) going to laid().
    fit() {
        const root = document.documentElement;
        const ratio = window.devicePixelRatio || 1;
        // The window's device pixels, from its exact CSS width (clientWidth
        // is rounded to a whole CSS pixel).
        const deviceWidth = Math.round(root.getBoundingClientRect().width * ratio);
        const deviceHeight = Math.round(root.clientHeight * ratio);
        // As the zoom grows in the same window, the screen keeps at least
        // the width it had (layOut's least), and goes on keeping it while
        // the zoom stays; another window or a smaller zoom lays it out anew.
        const last = this.lastFit;
        const sameWindow =
            last !== null &&
            Math.abs(deviceWidth - last.deviceWidth) <= 1 &&
            Math.abs(deviceHeight - last.deviceHeight) <= Math.ceil(ratio);
        let least = 0;
        if (sameWindow && ratio > last.ratio) {
            least = Math.max(last.least, last.screenWidth);
        } else if (sameWindow && ratio === last.ratio) {
            least = last.least;
        }
        const rooms = layOut(
            {width: root.clientWidth, height: root.clientHeight, ratio, deviceWidth},
            this.layout,
            {
                coarse: this.coarseQuery.matches,
                coaching: this.coaching,
                noticing: this.noticing,
                least,
            },
        );
        this.lastFit = {ratio, deviceWidth, deviceHeight, least, screenWidth: rooms.screen.width};
        this.lastCompact = rooms.compact;
        // A page that reads down scrolls (index.html's style), and is as
        // high as its rooms.
        if (rooms.reads) {
            root.dataset.reads = "";
            document.body.style.minHeight = `${rooms.height}px`;
        } else {
            delete root.dataset.reads;
            document.body.style.minHeight = "";
        }
        const {left, top, width, height} = rooms.screen;
        // A transform, not a size: a CSS length is kept in 64ths of a pixel,
        // and a size such as 1280 device pixels at a ratio of 3 (426.67 CSS
        // pixels) would come out a fraction of a device pixel short, which
        // shifts whole columns of the picture by one device pixel. A
        // transform keeps the exact scale.
        const {width: framebufferWidth, height: framebufferHeight} = this.canvas;
        this.canvas.style.transform =
            `translate(${left / ratio}px, ${top / ratio}px) ` +
            `scale(${width / ratio / framebufferWidth}, ${height / ratio / framebufferHeight})`;
        this.laid(rooms);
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
