// What a packed body is made of: its items, the distances and lengths of its
// back-references and the kinds of its groups, the figures by which the
// benchmarks' images are compared with the files people send.
#pragma once

#include <cstdint>
#include <string>

#include "support/gp3_builder.hpp"

namespace pitwise::bench {

struct StreamShape {
    std::int64_t stored = 0;      // bytes of the packed body
    std::int64_t unpacked = 0;    // bytes it decodes to
    std::int64_t items = 0;
    std::int64_t references = 0;  // back-references; the other items are literals
    std::int64_t repeats = 0;     // back-references at distance 1
    std::int64_t near = 0;        // back-references at distances 2 to 7
    std::int64_t longest = 0;     // back-references of length 10
    std::int64_t groups = 0;
    std::int64_t repeat_groups = 0;     // eight back-references at distance 1
    std::int64_t literal_groups = 0;    // eight literals
    std::int64_t reference_groups = 0;  // eight back-references, not all at distance 1
    std::int64_t mixed_groups = 0;      // the rest, a cut last group included

    StreamShape& operator+=(const StreamShape& other);
};

// The shape of a stream that the builder's compressor wrote (it decodes).
StreamShape shape_of(const testing::Bytes& packed);

// The shares above, per image of a set of `images`, in one line.
std::string describe(const StreamShape& shape, int images);

}  // namespace pitwise::bench
