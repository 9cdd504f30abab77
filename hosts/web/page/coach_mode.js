// How the coach speaks up, chosen beside its advice while the switch is on:
// "Aina" (at every wait), "Pyydettäessä" (only when asked, with the button
// "Näytä neuvo" or H) or "Opettaja" (only after a choice that cost more than
// a point). The modes are the game's coach's: the page keeps the player's
// choice and hands the game its name, and the game decides what each mode
// tells. The page loads this module with the coach's own (main.js), never
// while the switch is off.

// The choice, kept in the page's storage under this key by the coach's own
// names for its modes; where the page may keep nothing, or what it kept is
// no mode, the coach starts in Always mode.
export const ModeKey = "jatsi-opas-tapa";
export const Modes = ["always", "ask", "tutor"];
const Always = Modes[0];
const Ask = "ask";

function storedMode() {
    try {
        const stored = localStorage.getItem(ModeKey);
        return Modes.includes(stored) ? stored : Always;
    } catch {
        return Always;
    }
}

function storeMode(mode) {
    try {
        localStorage.setItem(ModeKey, mode);
    } catch {
        // The choice holds for this page all the same.
    }
}

export class ModeChoice {
    // group: the radio buttons' fieldset, one button a mode (its value the
    // mode's name); ask: the button that asks for this wait's advice.
    // chosen(mode) is called when the player picks another mode, asked()
    // when the button is pressed.
    constructor({group, ask}, {chosen, asked}) {
        this.radios = [...group.querySelectorAll('input[type="radio"]')];
        this.ask = ask;
        this.mode = storedMode();
        for (const radio of this.radios) {
            radio.checked = radio.value === this.mode;
            radio.addEventListener("change", () => {
                if (radio.checked && radio.value !== this.mode) {
                    this.mode = radio.value;
                    storeMode(this.mode);
                    this.show();
                    chosen(this.mode);
                }
            });
        }
        // A click on a mode or on the button leaves the keyboard's focus with
        // the game, as one on the switch does; from the keyboard, the arrows
        // go on choosing among the modes.
        for (const element of [group, ask]) {
            element.addEventListener("mousedown", event => event.preventDefault());
        }
        ask.addEventListener("click", () => asked());
        this.show();
    }

    // Whether the coach waits to be asked.
    get asking() {
        return this.mode === Ask;
    }

    // The button shows only in the mode that waits to be asked.
    show() {
        this.ask.hidden = !this.asking;
        document.documentElement.dataset.coachMode = this.mode;
    }
}
