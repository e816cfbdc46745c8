#include <cstdio>
#include <cstring>

#include "core/platform_input.h"
#include "protocol/loop.h"
#include "think/bench.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "bench") == 0) return kestrelon::runBench();
    return kestrelon::runCommandLoop(kestrelon::commandInput());
}
