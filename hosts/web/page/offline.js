// The page as an app: its service worker (service_worker.js) keeps the
// site's files so the game plays with no network, and the browser is asked
// to keep the site's storage, the top-ten list with it, when it runs short
// of room. Neither is needed to play: where the browser has no service
// workers, or refuses, the page goes on as a plain web page.

let asked = false;

// Called at each wait of the game and at its end, and does its work the
// first time, when the game's first frame is put. Both wait for the page's
// load event and for that frame to be painted, so the first frame does not share
// the network, the disk and the main thread with them: the worker's start
// and its fetch of every file of the site take some milliseconds of the
// main thread and more of the others. A page loaded hidden registers once
// it is shown, when it paints.
export function keepOffline() {
    if (asked) {
        return;
    }
    asked = true;
    if (document.readyState === "complete") {
        afterPaint(register);
    } else {
        addEventListener("load", () => afterPaint(register), {once: true});
    }
}

// A task after the next paint: an animation frame's callback runs just
// before the paint, a task it posts just after.
function afterPaint(task) {
    requestAnimationFrame(() => setTimeout(task, 0));
}

// Each load also looks for a new build of the site, which the worker fetches
// beside the running one and starts at the next load.
function register() {
    navigator.serviceWorker?.addEventListener("message", otherBytes);
    navigator.serviceWorker?.startMessages();
    navigator.serviceWorker
        ?.register(new URL("service_worker.js", import.meta.url), {updateViaCache: "none"})
        .then(
            registration =>
                registration.update().catch(() => {
                    // No network, or no new build where there is: the running one plays on.
                }),
            error =>
                console.warn(
                    `jatsi: peliä ei voi pelata ilman verkkoa tässä selaimessa (${error.message})`,
                ),
        );
    keepStorage();
}

// The worker could not keep a build: the server's files are not the ones
// it was built with (a host that changes what it serves, such as one that
// puts a script of its own into index.html), so the site plays only with
// the network. Said once a load, however many tries fail.
let toldOtherBytes = false;
function otherBytes(event) {
    if (event.data?.jatsi !== "other-bytes" || toldOtherBytes) {
        return;
    }
    toldOtherBytes = true;
    console.warn(
        `jatsi: peliä ei voi pitää pelattavana ilman verkkoa: palvelin antaa tiedoston ` +
            `${event.data.file} toisena kuin se tehtiin`,
    );
}

// Asked once a load while the storage is not kept; the browser remembers
// the player's answer where it asks them at all.
async function keepStorage() {
    try {
        if (navigator.storage?.persist && !(await navigator.storage.persisted())) {
            await navigator.storage.persist();
        }
    } catch {
        // The list is still saved; it is only not kept from eviction.
    }
}
