// The keys of each wait, beside or below the screen where the page is
// compact (a phone, a tablet, a window zoomed in): one button for each key the
// game offers, in as few rows as their width allows and in more columns
// where the rows would not fit. They are made only where they show: a
// desktop's page makes none. While the coach is on, the keys of its advice
// are marked. At a choice of holds the dice's keys say the value of their
// die and whether it is held (as the screen's data has them: the offer's
// keys come in the order of the dice).

export class KeyPanel {
    // layout: the keys' sizes in CSS pixels ({keyHeight, keyGap, keyPadding,
    // keyWidth, namedKeyWidth}). callbacks: pressed(index, pointerType) for
    // a press of the key at index among the offer's keys.
    constructor(element, layout, {pressed}) {
        this.element = element;
        this.layout = layout;
        this.pressed = pressed;
        // The offer to show, and the offer whose keys the panel holds: no
        // keys until the first offer.
        this.offer = {kind: "none", keys: []};
        this.shown = this.offer;
        // The indices of the keys the coach advises at this wait.
        this.advised = new Set();
        // The dice on the screen ({value, held}), left to right.
        this.dice = [];
    }

    // The dice as the screen's data has them at this wait.
    showDice(dice) {
        this.dice = dice;
        this.nameDice();
    }

    // At a choice of holds, the key of each die named with its value
    // ("Noppa 1: 5") and pressed while the die is held.
    nameDice() {
        const holds = this.shown.kind === "holds";
        for (const [index, button] of [...this.element.children].entries()) {
            const die = holds ? this.dice[index] : undefined;
            if (die) {
                button.setAttribute("aria-label", `Noppa ${index + 1}: ${die.value}`);
                button.setAttribute("aria-pressed", String(die.held));
            } else {
                button.removeAttribute("aria-label");
                button.removeAttribute("aria-pressed");
            }
        }
    }

    // Marks the keys at these indices among the offer's (none: no mark).
    mark(indices) {
        this.advised = new Set(indices);
        this.showMarks();
    }

    showMarks() {
        for (const [index, button] of [...this.element.children].entries()) {
            button.classList.toggle("advised", this.advised.has(index));
        }
    }

    // The keys of this offer from the next lay() on.
    show(offer) {
        this.offer = offer;
    }

    // The offer's keys in the panel's room ({left, top, width, height} in
    // CSS pixels); hidden where the page is not compact. On a page that
    // reads down (grows) the room is the least height: the keys take as
    // many rows as the width leaves them, and the page scrolls to them.
    lay(compact, room, grows = false) {
        const {keyHeight, keyGap, keyPadding, keyWidth, namedKeyWidth} = this.layout;
        const offer = this.offer;
        const count = offer.keys.length;
        this.element.hidden = !compact || count === 0;
        if (count === 0 && this.shown !== offer) {
            // No key of an earlier wait stays behind, shown or not.
            this.shown = offer;
            this.element.replaceChildren();
        }
        if (this.element.hidden) {
            return;
        }
        if (this.shown !== offer) {
            this.makeKeys();
        }
        const named = offer.keys.some(key => key.name !== "");
        const inner = size => size - 2 * keyPadding + keyGap;
        const width = named ? namedKeyWidth : keyWidth;
        const widest = Math.max(1, Math.floor(inner(room.width) / (width + keyGap)));
        const tallest = Math.max(1, Math.floor(inner(room.height) / (keyHeight + keyGap)));
        const columns = grows
            ? Math.min(count, widest)
            : Math.min(count, Math.max(widest, Math.ceil(count / tallest)));
        Object.assign(this.element.style, {
            left: `${room.left}px`,
            top: `${room.top}px`,
            width: `${room.width}px`,
            height: grows ? "" : `${room.height}px`,
            minHeight: grows ? `${room.height}px` : "",
            gridTemplateColumns: `repeat(${columns}, 1fr)`,
        });
    }

    // The buttons of the offer: each sends its key as the keyboard would.
    makeKeys() {
        this.shown = this.offer;
        const buttons = this.offer.keys.map(({caption, name}, index) => {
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
                // A mouse presses a key with its main button only (main.js
                // keeps the others from doing anything).
                if (event.pointerType === "mouse" && event.button !== 0) {
                    return;
                }
                // The keyboard's focus stays where it was.
                event.preventDefault();
                button.classList.add("pressed");
                this.pressed(index, event.pointerType);
            });
            for (const end of ["pointerup", "pointercancel", "pointerleave"]) {
                button.addEventListener(end, () => button.classList.remove("pressed"));
            }
            return button;
        });
        this.element.replaceChildren(...buttons);
        this.showMarks();
        this.nameDice();
    }
}
