// Dense images: hotlaps and saved games as the game fills them, every car
// record and the whole setup store holding plausible numbers, made from the
// test-file builder's realistic images with fixed seeds.
//
// Packed by the builder's compressor, the set of 24 has about the shape the
// files people send have (bench/stream_shape.hpp measures it;
// pitwise_make_dense_files --shape prints it): per image 54,400 items and
// 95 KB stored for 309 KB unpacked; 62% of the items are back-references, of
// them 62% at distance 1, 0.2% at distances 2 to 7 and 72% of length 10;
// 36% of the groups are eight distance-1 references, 12% eight literals and
// 51% mixed (the files' figures: 54,800 items, 96 KB, 312 KB, 63%, 64%,
// 0.3%, 68%; 37%, 14%, 47%), a little harder for a decoder than the files.
// The builder's realistic images are far more regular.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/gp3_builder.hpp"

namespace pitwise::bench {

struct DenseImage {
    std::string name;      // such as "hotlap-1.13-seed3"
    std::uint8_t kind;     // the file's kind byte before packing (kKindHotlap, kKindChampionship)
    testing::Bytes image;  // the unpacked image
};

// One dense image of `release`: a hotlap or a saved game, filled from `seed`.
DenseImage dense_image(bool hotlap, testing::Release release, unsigned seed);

// The set measured by the benchmarks: each of the four kinds (hotlaps and
// saved games of 1.00 and 1.13) from six seeds, in turn.
std::vector<DenseImage> dense_image_set();

}  // namespace pitwise::bench
