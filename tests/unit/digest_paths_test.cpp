// Every way of taking the image digest gives the same XXH3-128 bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "image/digest_paths.hpp"
#include "image/image_digest.hpp"

namespace pitwise {
namespace {

// XXH3-128 of no bytes, as xxHash publishes it (canonical, high half first).
constexpr ImageDigest kDigestOfNothing = {0x99, 0xaa, 0x06, 0xd3, 0x01, 0x47, 0x98, 0xd8,
                                          0x60, 0x01, 0xc3, 0x24, 0x46, 0x8d, 0x49, 0x7f};

TEST(DigestPaths, TheDigestOfNothingIsXxh3s) {
    const std::vector<std::uint8_t> none;
    for (const DigestPath path : kDigestPaths) {
        if (!digest_path_runs(path)) continue;
        EXPECT_EQ(image_digest_by(ByteView(none.data(), 0), path), kDigestOfNothing) << digest_path_name(path);
    }
    EXPECT_EQ(image_digest(ByteView(none.data(), 0)), kDigestOfNothing);
}

// The lengths where XXH3 changes its way (16, 128, 240 bytes, its 1,024-byte
// stripes' blocks) and an image's, each side of them, over random bytes.
TEST(DigestPaths, EveryPathThatRunsGivesTheBaselinesBytes) {
    std::mt19937 random(20261221);
    std::vector<std::uint8_t> bytes(328240 + 1);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
    int wide_paths_run = 0;
    for (const DigestPath path : kDigestPaths) {
        if (path == DigestPath::baseline || !digest_path_runs(path)) continue;
        ++wide_paths_run;
        for (const std::size_t length : {1u, 3u, 4u, 8u, 9u, 16u, 17u, 128u, 129u, 240u, 241u, 1023u, 1024u, 1025u,
                                         4096u, 65535u, 276844u, 324848u, 328240u}) {
            for (const std::size_t start : {std::size_t{0}, std::size_t{1}}) {  // aligned and not
                const ByteView image(bytes.data() + start, length);
                EXPECT_EQ(image_digest_by(image, path), image_digest_by(image, DigestPath::baseline))
                    << digest_path_name(path) << ", " << length << " bytes from " << start;
            }
        }
    }
    RecordProperty("wide_paths_run", wide_paths_run);
}

TEST(DigestPaths, TheDefaultIsOneOfThePaths) {
    const std::vector<std::uint8_t> bytes(1000, 0x5a);
    const ByteView image(bytes.data(), bytes.size());
    EXPECT_EQ(image_digest(image), image_digest_by(image, DigestPath::baseline));
}

}  // namespace
}  // namespace pitwise
