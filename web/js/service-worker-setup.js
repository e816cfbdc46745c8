// Registers the page's service worker (service-worker.js beside index.html),
// which keeps the page's files for offline use and makes the page
// cross-origin isolated on hosts that do not send the headers themselves.
//
// A classic script in the head, run before the page's modules: on a first
// visit to such a host the page is not isolated yet, so it stays hidden until
// the worker is active and then loads once more, this time through it. Once
// only: a page that is still not isolated after that reload is shown as it
// is, and says itself what is missing. A browser without service workers
// loads the page as before.
'use strict';

(() => {
    if (!('serviceWorker' in navigator)) return;
    const RELOADED = 'kestrelon-reloaded-for-isolation';
    const SHOW_AFTER_MS = 8000;
    const root = document.documentElement;
    let tried = true;
    try {
        tried = sessionStorage.getItem(RELOADED) === '1';
        if (window.crossOriginIsolated) sessionStorage.removeItem(RELOADED);
    } catch {
        // No storage for the mark, so no way to know a reload was tried:
        // never reload.
    }
    const waitsForIsolation = !window.crossOriginIsolated && !tried;
    const show = () => root.style.removeProperty('visibility');
    if (waitsForIsolation) {
        root.style.visibility = 'hidden';
        setTimeout(show, SHOW_AFTER_MS);
    }

    const registering = navigator.serviceWorker.register('service-worker.js');
    if (!waitsForIsolation) {
        registering.catch(() => {});
        return;
    }
    registering.then((registration) => {
        // A worker that fails to install (a file missing or of another
        // build) never becomes active: the page is shown as it is.
        const installing = registration.installing;
        if (installing) {
            installing.addEventListener('statechange', () => {
                if (installing.state === 'redundant' && !registration.active) show();
            });
        }
        return navigator.serviceWorker.ready;
    }).then(() => {
        sessionStorage.setItem(RELOADED, '1');
        location.reload();
    }, show);
})();
