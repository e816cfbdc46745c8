// The engine as a WebAssembly module in a Web Worker. The worker's own thread
// must stay free: it runs the module's runtime, which carries the engine's
// output to the page and gives the pthreads their workers. So main runs on a
// pthread of its own (the link's PROXY_TO_PTHREAD) and reads its command lines
// from a stream that waits for the page: the worker calls
// kestrelon_push_line for every line the page sends, and the loop reads them
// through commandInput() exactly as it reads a manager's pipe.
#ifdef __EMSCRIPTEN__

// fopencookie is a GNU extension of the C library.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <stdio.h>

#include <emscripten/emscripten.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/types.h>

#include "core/platform_input.h"

namespace kestrelon {

namespace {

// The page's text not yet read by the loop, newlines included. Pushing and
// reading are on different threads, so both go through the lock.
struct PageLines {
    std::mutex lock;
    std::condition_variable arrived;
    std::string pending;
    std::size_t readFrom = 0;
};

PageLines pageLines;

// The read of the stream: waits for at least one character, then hands over
// as many as fit. It never reports the end of the input: the page does not
// close its side, and END ends the loop.
ssize_t readPageLines(void*, char* buffer, size_t size) {
    std::unique_lock<std::mutex> guard(pageLines.lock);
    pageLines.arrived.wait(guard, [] { return pageLines.readFrom < pageLines.pending.size(); });
    const std::size_t available = pageLines.pending.size() - pageLines.readFrom;
    const std::size_t count = available < size ? available : size;
    std::memcpy(buffer, pageLines.pending.data() + pageLines.readFrom, count);
    pageLines.readFrom += count;
    if (pageLines.readFrom == pageLines.pending.size()) {
        pageLines.pending.clear();
        pageLines.readFrom = 0;
    }
    return ssize_t(count);
}

} // namespace

std::FILE* commandInput() {
    static std::FILE* const stream = [] {
        cookie_io_functions_t functions{};
        functions.read = readPageLines;
        return fopencookie(nullptr, "r", functions);
    }();
    return stream;
}

} // namespace kestrelon

// Called by the worker on its own thread, once per line the page sends; the
// line comes without its newline. Runs for the length of a copy, so the
// worker's thread never waits on the engine.
extern "C" EMSCRIPTEN_KEEPALIVE void kestrelon_push_line(const char* line) {
    using kestrelon::pageLines;
    {
        std::lock_guard<std::mutex> guard(pageLines.lock);
        pageLines.pending += line;
        pageLines.pending += '\n';
    }
    pageLines.arrived.notify_one();
}

#endif
