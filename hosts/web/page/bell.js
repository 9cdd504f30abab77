// The bell: a short square wave like the PC speaker's, through Web Audio.
// It never makes the game wait; a bell that comes while one sounds merges
// into it; and once it is silent the audio context is suspended, so that no
// audio work goes on. Until the player has pressed a key or clicked, the
// browser would keep the sound off anyway, and the bell stays silent.

const Frequency = 800; // Hz
const Seconds = 0.15;
const Volume = 0.18;

export class Bell {
    constructor() {
        this.context = null;
        this.sounding = null;
    }

    ring() {
        if (this.sounding || navigator.userActivation?.hasBeenActive === false) {
            return;
        }
        try {
            this.context ??= new AudioContext();
        } catch {
            return;
        }
        const context = this.context;
        if (context.state === "suspended") {
            context.resume().catch(() => {});
        }
        const tone = context.createOscillator();
        tone.type = "square";
        tone.frequency.value = Frequency;
        const gain = context.createGain();
        gain.gain.value = Volume;
        tone.connect(gain).connect(context.destination);
        tone.onended = () => {
            tone.disconnect();
            gain.disconnect();
            this.sounding = null;
            context.suspend().catch(() => {});
        };
        const now = context.currentTime;
        tone.start(now);
        tone.stop(now + Seconds);
        this.sounding = tone;
    }
}
