#include <cstdio>
#include <cstring>

#include "core/platform_input.h"
#include "protocol/loop.h"
#include "search/tt.h"
#include "think/bench.h"
#include "think/think.h"

int main(int argc, char** argv) {
    // Before the first line is read, so that neither a thread start nor a
    // first write into the table falls inside a timed search. The threads
    // first: their stacks are mapped under the memory-map lock that the
    // table's page helpers also take.
    kestrelon::startThinkThreads();
    kestrelon::startTablePages();
    if (argc > 1 && std::strcmp(argv[1], "bench") == 0) return kestrelon::runBench();
    return kestrelon::runCommandLoop(kestrelon::commandInput());
}
