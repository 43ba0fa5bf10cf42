// Writes the benchmarks' dense images (bench/dense_images.hpp) as packed
// data files, and tells what their packed bodies are made of.
//
//   pitwise_make_dense_files DIRECTORY   writes the 24 files, named after their images
//   pitwise_make_dense_files --shape     prints the set's shape, per image and in all
#include <cstdio>
#include <cstring>
#include <string>

#include "dense_images.hpp"
#include "stream_shape.hpp"
#include "support/gp3_builder.hpp"

using namespace pitwise;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY | --shape\n", argv[0]);
        return 2;
    }
    const bool shape_only = std::strcmp(argv[1], "--shape") == 0;
    bench::StreamShape all;
    int images = 0;
    for (const bench::DenseImage& d : bench::dense_image_set()) {
        const testing::Bytes packed = testing::pack_body(d.image);
        const bench::StreamShape shape = bench::shape_of(packed);
        all += shape;
        ++images;
        if (shape_only) {
            std::printf("%-22s %s\n", d.name.c_str(), bench::describe(shape, 1).c_str());
        } else {
            testing::write_file(std::string(argv[1]) + "/" + d.name + ".gp3",
                                testing::make_file_from_body(static_cast<std::uint8_t>(d.kind | testing::kPacked), packed));
        }
    }
    if (shape_only) std::printf("all: %s\n", bench::describe(all, images).c_str());
    return 0;
}
