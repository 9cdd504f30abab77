// The page as an app: its service worker (service_worker.js) keeps the
// site's files so the game plays with no network, and the browser is asked
// to keep the site's storage, the top-ten list with it, when it runs short
// of room. Neither is needed to play: where the browser has no service
// workers, or refuses, the page goes on as a plain web page.

// Both wait for the page's load event, so the first frame does not share
// the network, the disk and the main thread with them.
export function keepOffline() {
    if (document.readyState === "complete") {
        register();
    } else {
        addEventListener("load", register, {once: true});
    }
}

// Each load also looks for a new build of the site, which the worker fetches
// beside the running one and starts at the next load.
function register() {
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
