// How GoogleTest prints a threat search's result in a failure message.
#pragma once

#include <ostream>

#include "threat/vcf.h"

namespace kestrelon {

inline void PrintTo(const VcfResult& result, std::ostream* out) {
    if (result.isWin())
        *out << "win at " << result.move();
    else
        *out << (result.isNoWin() ? "no win" : "undecided");
}

} // namespace kestrelon
