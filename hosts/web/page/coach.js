// The coach ("Opas") once its switch is on: the table of the best play's
// values, fetched the first time and kept for every later game of the page,
// and the region beside or below the screen where the game's advice shows
// as text. The page loads this module only when the switch is on (main.js
// keeps the switch): off, nothing of the coach is fetched. The advice is
// all the game's: the page only shows it.

// The compact table the build puts in the site beside the module. The
// service worker keeps it once it has been fetched, never before.
export const TableName = "opas.bin";

const Loading = "Opas latautuu…";
const FromNextChoice = "Opas neuvoo seuraavasta valinnasta alkaen.";

function reasonOf(exception) {
    return exception?.message || exception?.name || String(exception);
}

export class Coach {
    // toggle: the switch (a checkbox); region: the advice's section, with its
    // text in text. loaded(bytes) is called once the table has come, and
    // resolves to null when the game took it, else to why it refused it.
    constructor({toggle, region, text}, {loaded}) {
        this.toggle = toggle;
        this.region = region;
        this.text = text;
        this.loaded = loaded;
        // The table's bytes once the game took them, and its fetch while it
        // goes on.
        this.bytes = null;
        this.fetching = null;
        this.start();
    }

    // The switch changed.
    switched() {
        if (this.on && this.bytes) {
            this.say(FromNextChoice);
        }
        this.start();
    }

    // The region as the switch has it, and the table fetched where the
    // switch is on and the table has not come.
    start() {
        this.show();
        if (this.on && !this.bytes) {
            this.fetchTable();
        }
    }

    get on() {
        return this.toggle.checked;
    }

    // Whether the game gives advice: the switch is on and the table here.
    get advising() {
        return this.on && this.bytes !== null;
    }

    // The region shows while the switch is on; <html data-coach> says
    // whether the coach is off, loading, ready or failed.
    show(failed = false) {
        this.region.hidden = !this.on;
        let state = "off";
        if (this.on) {
            state = this.bytes ? "ready" : failed ? "failed" : "loading";
        }
        document.documentElement.dataset.coach = state;
    }

    say(text) {
        this.text.textContent = text;
    }

    // The game's advice at a wait; empty clears it.
    advise(text) {
        if (this.advising) {
            this.say(text);
        }
    }

    // Until the table's fetch, if one goes on, has ended, well or not.
    settled() {
        return this.fetching ?? Promise.resolve();
    }

    fetchTable() {
        if (!this.fetching) {
            this.fetching = this.fetchOnce().finally(() => {
                this.fetching = null;
            });
        }
    }

    async fetchOnce() {
        this.say(Loading);
        let response;
        try {
            response = await fetch(new URL(TableName, import.meta.url));
        } catch (exception) {
            this.fail("yhteys palvelimeen ei toimi", reasonOf(exception));
        }
        let bytes = null;
        if (response && !response.ok) {
            const status = `${response.status} ${response.statusText}`.trim();
            this.fail(`palvelin vastasi ${status}`, status);
        } else if (response) {
            try {
                bytes = new Uint8Array(await response.arrayBuffer());
            } catch (exception) {
                this.fail("lataus katkesi", reasonOf(exception));
            }
        }
        if (bytes) {
            let refused;
            try {
                refused = await this.loaded(bytes);
            } catch (exception) {
                refused = reasonOf(exception);
            }
            if (refused) {
                this.fail("taulukko on viallinen", refused);
            } else {
                this.bytes = bytes;
                this.say(FromNextChoice);
                this.show();
            }
        }
    }

    // The table did not come, or the game refused it (why, in Finnish for
    // the player and as it came for the console): the game plays on without
    // the coach, and turning the switch on again tries once more.
    fail(why, detail = why) {
        this.bytes = null;
        console.warn(`jatsi: oppaan taulukkoa ei saatu (${detail})`);
        this.say(
            `Opasta ei saatu ladattua: ${why}. Peli jatkuu ilman opasta. ` +
                "Kytke Opas pois ja uudelleen päälle, niin lataus yritetään uudelleen.",
        );
        this.show(true);
    }
}
