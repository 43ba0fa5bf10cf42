// LZ4's safe decoder as a whole process over a batch of files: the yardstick
// of the tool's one-thread batch (bench/lz4_batch.sh), a program that does
// what the tool does with a file, with LZ4 in place of the file format: it
// opens the file, reads it whole, decodes it into a buffer kept from file to
// file and writes one short line.
//
//   pitwise_lz4_batch make DIR_IN DIR_OUT   for each data file in DIR_IN that the
//                                          reader unpacks, its image packed by LZ4
//                                          into DIR_OUT under the same name
//   pitwise_lz4_batch decode FILE...        decodes each such file; prints
//                                          "NAME IMAGE_BYTES" for each
//
// A twin holds the image's length (4 bytes, little-endian) and then the image
// in LZ4's block format, which does not record the length itself. Exit
// status 0, or 1 when a file cannot be read, made or decoded (with a line on
// stderr), 2 for a wrong command line.
#include <lz4.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "container/container.hpp"
#include "pitwise/run_context.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kLengthBytes = 4;

bool fail(const std::string& name, const char* what) {
    std::fprintf(stderr, "pitwise_lz4_batch: %s: %s\n", name.c_str(), what);
    return false;
}

// The whole of a file into `bytes` (kept from call to call), plainly: its
// size, then one read.
bool read_whole(const char* name, Bytes& bytes) {
    std::FILE* stream = std::fopen(name, "rb");
    if (stream == nullptr) return fail(name, "cannot open");
    bool ok = std::fseek(stream, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(stream) : -1;
    ok = size >= 0 && std::fseek(stream, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    }
    std::fclose(stream);
    return ok || fail(name, "cannot read");
}

bool write_whole(const std::string& name, const Bytes& bytes) {
    std::FILE* stream = std::fopen(name.c_str(), "wb");
    if (stream == nullptr) return fail(name, "cannot create");
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    return (std::fclose(stream) == 0 && ok) || fail(name, "cannot write");
}

// The twin of each file in `in` that the reader accepts with an unpacked
// image; at least one must be made.
bool make_twins(const std::filesystem::path& in, const std::filesystem::path& out) {
    pitwise::RunContext context;
    Bytes file, twin;
    int made = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(in, error)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().string();
        if (!read_whole(name.c_str(), file)) return false;
        const pitwise::ContainerResult opened =
            pitwise::open_container(pitwise::ByteView(file.data(), file.size()), context);
        if (opened.verdict != pitwise::ContainerVerdict::accepted || opened.checksum_mismatch)
            return fail(name, "not a data file the reader accepts");
        const pitwise::ByteView image = opened.image;
        if (image.size() > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE)) return fail(name, "image too large for LZ4");
        const int length = static_cast<int>(image.size());
        const int bound = LZ4_compressBound(length);
        twin.resize(kLengthBytes + static_cast<std::size_t>(bound));
        for (std::size_t i = 0; i < kLengthBytes; ++i)
            twin[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(length) >> (8 * i));
        const int packed = LZ4_compress_default(reinterpret_cast<const char*>(image.data()),
                                                reinterpret_cast<char*>(twin.data() + kLengthBytes), length, bound);
        if (packed <= 0) return fail(name, "LZ4 cannot pack the image");
        twin.resize(kLengthBytes + static_cast<std::size_t>(packed));
        if (!write_whole((out / entry.path().filename()).string(), twin)) return false;
        ++made;
    }
    if (error) return fail(in.string(), "cannot list");
    return made > 0 || fail(in.string(), "no file to make a twin of");
}

// Each twin read and decoded into one image buffer, which grows to the
// largest image and is kept.
bool decode_twins(int count, char** names) {
    Bytes file, image;
    for (int i = 0; i < count; ++i) {
        if (!read_whole(names[i], file)) return false;
        if (file.size() < kLengthBytes) return fail(names[i], "too short for a twin");
        std::uint32_t length = 0;
        for (std::size_t b = 0; b < kLengthBytes; ++b) length |= static_cast<std::uint32_t>(file[b]) << (8 * b);
        if (length > static_cast<std::uint32_t>(LZ4_MAX_INPUT_SIZE) ||
            file.size() - kLengthBytes > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE))
            return fail(names[i], "too large for LZ4");
        if (image.size() < length) image.resize(length);
        const int decoded = LZ4_decompress_safe(reinterpret_cast<const char*>(file.data() + kLengthBytes),
                                                reinterpret_cast<char*>(image.data()),
                                                static_cast<int>(file.size() - kLengthBytes), static_cast<int>(length));
        if (decoded < 0 || static_cast<std::uint32_t>(decoded) != length)
            return fail(names[i], "does not decode to its length");
        std::printf("%s %d\n", names[i], decoded);
    }
    return std::fflush(stdout) == 0 || fail("stdout", "cannot write");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "make" && argc == 4) return make_twins(argv[2], argv[3]) ? 0 : 1;
    if (mode == "decode" && argc >= 3) return decode_twins(argc - 2, argv + 2) ? 0 : 1;
    std::fprintf(stderr, "usage: %s make DIR_IN DIR_OUT | decode FILE...\n", argv[0]);
    return 2;
}
