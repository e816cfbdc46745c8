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
//
// A page that finds a new build of itself just after it started (the browser
// looks for one on every load) loads again into it, unless the person has
// begun to use it or another window holds the old build: so a reload after a
// rebuild shows the rebuild. Otherwise the new build waits for the next start.
'use strict';

(() => {
    if (!('serviceWorker' in navigator)) return;
    const RELOADED = 'kestrelon-reloaded-for-isolation';
    const REBUILT = 'kestrelon-reloaded-for-build';
    const SHOW_AFTER_MS = 8000;
    const FRESH_MS = 10000;
    const started = performance.now();
    let touched = false;
    for (const type of ['pointerdown', 'keydown'])
        addEventListener(type, () => { touched = true; }, {capture: true, once: true});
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

    const installed = (worker) => new Promise((resolve) => {
        const check = () => {
            if (worker.state !== 'installing') resolve(worker.state === 'installed');
        };
        worker.addEventListener('statechange', check);
        check();
    });
    const alone = () => new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = (event) => resolve(event.data === true);
        navigator.serviceWorker.controller.postMessage('alone?', [channel.port2]);
        setTimeout(() => resolve(false), 1000);
    });
    const recentlyReloaded = () => {
        try {
            return Date.now() - Number(sessionStorage.getItem(REBUILT) || 0) < 30000;
        } catch {
            return true;
        }
    };
    const intoNewBuild = async (registration) => {
        if (registration.waiting === null) {
            const found = new Promise((resolve) => registration.addEventListener('updatefound', resolve));
            const installing = registration.installing ?? (await found, registration.installing);
            if (!installing || !(await installed(installing))) return;
        }
        if (touched || performance.now() - started > FRESH_MS || document.visibilityState !== 'visible') return;
        if (recentlyReloaded() || !(await alone())) return;
        sessionStorage.setItem(REBUILT, String(Date.now()));
        location.reload();
    };

    const registering = navigator.serviceWorker.register('service-worker.js');
    if (!waitsForIsolation) {
        registering.then((registration) => {
            if (navigator.serviceWorker.controller) return intoNewBuild(registration);
        }).catch(() => {});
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
