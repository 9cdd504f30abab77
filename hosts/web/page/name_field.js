// The name field: where the device's keyboard (a phone's, an input
// method's) types the name the game asks for. It is made when the game
// first asks for a line, since a text field costs the page's load some
// milliseconds. Typed text, the editing keys and a composition each go to
// the game once; a key the keyboard path took (keydown) is kept from the
// field, so nothing comes twice. The field shows nothing: the game echoes
// the name on its screen.

export class NameField {
    // callbacks: keyDown(event) for the field's keydowns; text(kind, text)
    // for its input, kind a TEXT_ constant's name; focusChanged() when it
    // takes or loses the focus.
    constructor({keyDown, text, focusChanged}) {
        this.callbacks = {keyDown, text, focusChanged};
        this.input = null;
    }

    get focused() {
        return this.input !== null && document.activeElement === this.input;
    }

    // The field, made the first time it is asked for.
    element() {
        if (!this.input) {
            this.input = this.make();
        }
        return this.input;
    }

    clear() {
        this.element().value = "";
    }

    make() {
        const {keyDown, text, focusChanged} = this.callbacks;
        const input = document.createElement("input");
        Object.assign(input, {
            id: "name-field",
            type: "text",
            tabIndex: -1,
            autocomplete: "off",
            autocapitalize: "off",
            spellcheck: false,
            enterKeyHint: "done",
        });
        input.setAttribute("autocorrect", "off");
        // Labelled by the game's own prompt where the page shows it (mirror.js).
        input.setAttribute("aria-labelledby", "mirror-prompt");
        input.setAttribute("aria-label", "Nimi");
        input.addEventListener("keydown", keyDown);
        input.addEventListener("focus", focusChanged);
        input.addEventListener("blur", focusChanged);
        input.addEventListener("beforeinput", event => {
            // A composition goes by its own events, and cannot be refused.
            if (event.isComposing || event.inputType.includes("Composition")) {
                return;
            }
            event.preventDefault();
            switch (event.inputType) {
                case "insertText":
                case "insertFromPaste":
                case "insertFromDrop":
                    text(
                        "TEXT_INSERT",
                        event.data ?? event.dataTransfer?.getData("text/plain") ?? "",
                    );
                    break;
                case "deleteContentBackward":
                    text("TEXT_DELETE_BACKWARD");
                    break;
                case "deleteContentForward":
                    text("TEXT_DELETE_FORWARD");
                    break;
                case "insertLineBreak":
                case "insertParagraph":
                    text("TEXT_LINE_BREAK");
                    break;
            }
        });
        input.addEventListener("compositionupdate", event => {
            text("TEXT_COMPOSE", event.data);
        });
        input.addEventListener("compositionend", event => {
            text("TEXT_END_COMPOSITION", event.data);
            input.value = "";
        });
        // With the rest of the page's content, in its main landmark.
        (document.querySelector("main") ?? document.body).append(input);
        return input;
    }
}
