/*
 * Tallies what a packed body consists of by walking its flag bytes and items, without writing out
 * the image. Each body yields one set of raw counts from shape_of, and += sums the sets of several
 * bodies. Division happens only in describe, so shares over a set are weighted by each body's
 * counts, not averages of percentages.
 */
#include "stream_shape.hpp"

#include <cstdio>

#include "pitwise/pitwise.hpp"

namespace pitwise::bench {

// A counter missing from this sum would keep its old value in the total.
StreamShape& StreamShape::operator+=(const StreamShape& o) {
    stored += o.stored;
    unpacked += o.unpacked;
    items += o.items;
    references += o.references;
    repeats += o.repeats;
    near += o.near;
    longest += o.longest;
    groups += o.groups;
    repeat_groups += o.repeat_groups;
    literal_groups += o.literal_groups;
    reference_groups += o.reference_groups;
    mixed_groups += o.mixed_groups;
    return *this;
}

StreamShape shape_of(const testing::Bytes& packed) {
    const ByteView in(packed.data(), packed.size());
    StreamShape s;
    s.stored = static_cast<std::int64_t>(in.size());
    std::size_t pos = 0;
    while (pos < in.size()) {
        const unsigned flags = in.u8(pos++);
        int items = 0, references = 0, repeats = 0;
        // Flag bits are taken from the lowest up; the second condition ends a last group that has
        // fewer than eight items.
        for (int item = 0; item < 8 && pos < in.size(); ++item) {
            ++items;
            if ((flags >> item & 1) == 0) {
                ++pos;
                ++s.unpacked;
                continue;
            }
            // Two bytes: distance - 1 in bits 0 to 12, length - 3 in bits 13 to 15.
            const unsigned v = in.u16(pos);
            pos += 2;
            // For example, v = 0xE000 gives distance 0 + 1 = 1 and length 7 + 3 = 10, the longest
            // possible.
            const unsigned distance = (v & 0x1FFF) + 1, length = (v >> 13) + 3;
            ++references;
            if (distance == 1) ++repeats;
            if (distance >= 2 && distance <= 7) ++s.near;
            if (length == 10) ++s.longest;
            s.unpacked += length;
        }
        s.items += items;
        s.references += references;
        s.repeats += repeats;
        ++s.groups;
        // Tested before the eight-reference case, which such a group would also satisfy.
        if (items == 8 && repeats == 8) {
            ++s.repeat_groups;
        } else if (items == 8 && references == 0) {
            ++s.literal_groups;
        } else if (items == 8 && references == 8) {
            ++s.reference_groups;
        } else {
            ++s.mixed_groups;
        }
    }
    return s;
}

// Needs images above zero, as per_image divides by it unchecked; share returns 0 for an empty
// whole.
std::string describe(const StreamShape& s, int images) {
    const auto per_image = [&](std::int64_t n) { return static_cast<double>(n) / images; };
    const auto share = [](std::int64_t part, std::int64_t whole) {
        return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
    };
    // snprintf cuts a longer text to fit.
    char line[512];
    std::snprintf(line, sizeof line,
                  "%d images; per image %.0f items, %.1f KB stored, %.1f KB unpacked; "
                  "back-references %.1f%% of the items, of them %.1f%% at distance 1, %.2f%% at 2 to 7, "
                  "%.1f%% of length 10; groups: %.1f%% eight at distance 1, %.1f%% eight literals, "
                  "%.1f%% eight other back-references, %.1f%% mixed",
                  images, per_image(s.items), per_image(s.stored) / 1000, per_image(s.unpacked) / 1000,
                  share(s.references, s.items), share(s.repeats, s.references), share(s.near, s.references),
                  share(s.longest, s.references), share(s.repeat_groups, s.groups), share(s.literal_groups, s.groups),
                  share(s.reference_groups, s.groups), share(s.mixed_groups, s.groups));
    return line;
}

}  // namespace pitwise::bench
