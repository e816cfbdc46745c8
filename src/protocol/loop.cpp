#include "protocol/loop.h"

#include <cstring>

#include "core/output.h"
#include "core/random.h"

namespace kestrelon {

int runCommandLoop(std::FILE* input) {
    seedRandom(1232356);
    writeLine("MESSAGE Kestrelon %s is ready.\n", "5.1.2");
    char line[1000];
    while (std::fgets(line, sizeof line, input)) {
        if (std::strncmp(line, "END", 3) == 0) return 0;
    }
    return 0;
}

}  // namespace kestrelon
