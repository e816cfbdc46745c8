// The board page's service worker. It keeps every file of one build in a
// cache of that build's own, so the page installs and starts offline, and it
// gives its answers the two headers that make the page cross-origin isolated
// (the engine's threads share memory) where the server did not send them, so
// the page runs from any static host.
//
// The build writes the line BUILD below: the path and SHA-256 of every file
// the page and the engine load, and the build's version, a digest of that
// list. A rebuilt file is therefore a changed worker script, which the
// browser installs beside the running one; it waits until no window holds a
// page of the old build, or the only one reloads (the page reloads itself
// when it finds a new build just after it started, service-worker-setup.js),
// so one page's files all come from one build.
'use strict';

const BUILD = {version: 'unbuilt', files: {}};

const CACHE_PREFIX = 'kestrelon-';
const CACHE = CACHE_PREFIX + BUILD.version;

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
    '.webmanifest': 'application/manifest+json',
};

// The two headers a static host does not send. A server that sends its own
// (tools/serve-web does) keeps them.
function withIsolation(headers) {
    const result = new Headers(headers);
    if (!result.has('Cross-Origin-Opener-Policy')) result.set('Cross-Origin-Opener-Policy', 'same-origin');
    if (!result.has('Cross-Origin-Embedder-Policy')) result.set('Cross-Origin-Embedder-Policy', 'require-corp');
    return result;
}

// The path of url below the worker's scope, a folder's address naming its
// index.html; null outside the scope.
function pathInScope(url) {
    const scope = new URL(self.registration.scope);
    if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
    let path;
    try {
        path = decodeURIComponent(url.pathname.slice(scope.pathname.length));
    } catch {
        return null; // not a name of ours: the request goes its own way
    }
    if (path === '' || path.endsWith('/')) path += 'index.html';
    return path;
}

function cacheKey(path) {
    return new URL(path, self.registration.scope).href;
}

function hex(buffer) {
    return Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// One file of this build as the cache keeps it: fetched past the browser's
// own cache, checked against the digest the build wrote (a host half way
// through an upload must not mix two builds), and typed by its extension,
// since a static host may not know what a .wasm is.
async function fetchChecked(path, digest) {
    const response = await fetch(cacheKey(path), {cache: 'no-cache', credentials: 'same-origin'});
    if (!response.ok) throw new Error(`${path}: HTTP ${response.status}`);
    const body = await response.arrayBuffer();
    const found = hex(await crypto.subtle.digest('SHA-256', body));
    if (found !== digest) throw new Error(`${path}: not the file of build ${BUILD.version}`);
    const headers = withIsolation({});
    for (const name of ['Cross-Origin-Opener-Policy', 'Cross-Origin-Embedder-Policy'])
        if (response.headers.has(name)) headers.set(name, response.headers.get(name));
    const dot = path.lastIndexOf('.');
    headers.set('Content-Type', TYPES[path.slice(dot)] || response.headers.get('Content-Type') || '');
    return new Response(body, {status: 200, headers});
}

// Every file or none: a failed install leaves the previous build in charge,
// and the browser tries again on a later visit, keeping what it has checked.
async function fillCache() {
    const cache = await caches.open(CACHE);
    await Promise.all(Object.entries(BUILD.files).map(async ([path, digest]) => {
        if (await cache.match(cacheKey(path))) return;
        await cache.put(cacheKey(path), await fetchChecked(path, digest));
    }));
}

async function dropOtherBuilds() {
    for (const name of await caches.keys())
        if (name.startsWith(CACHE_PREFIX) && name !== CACHE) await caches.delete(name);
}

async function fromNetwork(request) {
    const response = await fetch(request);
    // A redirect or another origin's answer passes as it is: rewrapped, it
    // would lose what makes it one.
    if (response.type !== 'basic' && response.type !== 'default') return response;
    if (response.redirected) return response;
    return new Response(response.body, {
        status: response.status,
        statusText: response.statusText,
        headers: withIsolation(response.headers),
    });
}

async function fromCache(path, request) {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(cacheKey(path));
    if (kept) return kept;
    // The browser dropped the cache to free space: refill it when the
    // server still has this build, and otherwise take what the server has.
    try {
        const fetched = await fetchChecked(path, BUILD.files[path]);
        await cache.put(cacheKey(path), fetched.clone());
        return fetched;
    } catch {
        return fromNetwork(request);
    }
}

// The page that a reload of the only window gets when a new build waits:
// it asks the new build to take over and loads again once it has (the
// switch waits for this answer to be given, so the page waits, not the
// worker), from the new build alone. The old page is gone by then, so no
// window is left holding the old build's files.
const LOAD_AGAIN = `<!doctype html>
<meta charset="utf-8">
<title>Kestrelon</title>
<link rel="icon" href="data:,">
<script>
setTimeout(() => location.reload(), 5000);
navigator.serviceWorker.getRegistration().then(function wait(registration) {
    if (!registration || !registration.waiting) location.reload();
    else setTimeout(() => wait(registration), 50);
});
</script>`;

async function navigate(request, path) {
    const waiting = self.registration.waiting;
    if (waiting) {
        // No window, or one in view, which is the one reloading: the new
        // build takes over. A hidden one is another tab, still running its
        // build while a new tab opens, and keeps it.
        const windows = await self.clients.matchAll({type: 'window'});
        if (windows.length === 0 || (windows.length === 1 && windows[0].visibilityState === 'visible')) {
            waiting.postMessage('take over');
            return new Response(LOAD_AGAIN, {
                headers: withIsolation({'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store'}),
            });
        }
    }
    return Object.hasOwn(BUILD.files, path) ? fromCache(path, request) : fromNetwork(request);
}

self.addEventListener('install', (event) => event.waitUntil(fillCache()));

self.addEventListener('activate', (event) => event.waitUntil(dropOtherBuilds()));

// 'take over': from the build before, when a reload hands over to this one.
// 'alone?': a page asks whether it is the only window of the build, which
// a reload would then hand over (the answer goes back on the port given).
self.addEventListener('message', (event) => {
    if (event.data === 'take over') {
        self.skipWaiting();
    } else if (event.data === 'alone?' && event.ports[0]) {
        event.waitUntil(self.clients.matchAll({type: 'window'}).then((windows) => {
            const only = windows.length === 1 && windows[0].id === event.source?.id;
            event.ports[0].postMessage(only && windows[0].visibilityState === 'visible');
        }));
    }
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET') return;
    const path = pathInScope(new URL(request.url));
    if (path === null) return;
    if (request.mode === 'navigate') event.respondWith(navigate(request, path));
    else if (Object.hasOwn(BUILD.files, path)) event.respondWith(fromCache(path, request));
    else event.respondWith(fromNetwork(request));
});
