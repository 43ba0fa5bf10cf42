// The one way a fuzz target reports a broken property: a message on standard
// error and abort(), which libFuzzer (and the replay program) take as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace pitwise::fuzz {

inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

}  // namespace pitwise::fuzz
