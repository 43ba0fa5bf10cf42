#include "container/loader.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "cli/output.hpp"
#include "container/checksum.hpp"
#include "container/file_header.hpp"
#include "container/loaded_file.hpp"
#include "container/unpack.hpp"
#include "image/game_image.hpp"
#include "image/version.hpp"
#include "report/report.hpp"

namespace pitwise {
namespace {

using Buffer = std::unique_ptr<std::uint8_t[]>;

Buffer allocate(std::int64_t length) {
    return Buffer(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(length > 0 ? length : 1)]);
}

std::string format_text(const char* format, const char* path, const char* detail = nullptr) {
    // Sized to the message, so a long path is never cut.
    const int length = std::snprintf(nullptr, 0, format, path, detail);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, path, detail);
    return text;
}

// One file on its way from bytes to report. `failed_errno` holds the error
// number of a call that failed; only such a failure becomes a read error.
struct Load {
    const char* path;
    std::string* error_text;
    int failed_errno = 0;

    void fail(std::string text) const {
        if (error_text != nullptr) *error_text = std::move(text);
    }
    void fail_truncated(std::int32_t length, std::int32_t needed) const {
        char text[128];
        std::snprintf(text, sizeof text,
                      "truncated hotlap or saved game: %d bytes of game data, at least %d needed",
                      length, needed);
        fail(text);
    }
    // The closing step: an error number of a failed call replaces any text.
    int finish(int result) const {
        if (failed_errno != 0) fail(format_text("could not read file '%s': %s", path,
                                                std::strerror(failed_errno)));
        return result;
    }
};

enum class HeaderVerdict { accepted, not_gp3, not_hotlap_or_saved_game };

HeaderVerdict check_header(const FileHeader& header) {
    if (header.magic() != kGp3Magic) return HeaderVerdict::not_gp3;
    if (!is_accepted_kind(header.kind())) return HeaderVerdict::not_hotlap_or_saved_game;
    return HeaderVerdict::accepted;
}

// False (with the text set) unless the header is accepted.
bool accept_header(const Load& load, const FileHeader& header) {
    switch (check_header(header)) {
        case HeaderVerdict::not_gp3: load.fail("not a gp3 data file"); return false;
        case HeaderVerdict::not_hotlap_or_saved_game:
            load.fail("not a gp3 hotlap or saved game");
            return false;
        case HeaderVerdict::accepted: return true;
    }
    return false;
}

// False (with the text set) when a body of this length cannot be taken.
bool accept_body_length(const Load& load, std::int64_t body_length) {
    if (body_length < 0) return false;  // 33 to 35 bytes: no room for the trailer
    if (body_length > kMaxImageLength) {
        load.fail(format_text("could not read file '%s': file too large", load.path));
        return false;
    }
    return true;
}

struct Trailer {
    std::uint16_t byte_sum = 1;
    std::uint16_t rotating_sum = 1;
};

// Everything after the file's bytes are in memory: checksum, unpacking,
// length checks, release and report. `owner` holds the stored body when it
// was read into a buffer of its own; it is released once the image is decoded.
int report_body(Load& load, const FileHeader& header, Buffer& owner, ByteView body, Trailer trailer) {
    std::uint16_t byte_sum = 0;
    std::uint16_t rotating_sum = 0;
    checksum_update(header.bytes.data(), kFileHeaderSize, byte_sum, rotating_sum);
    checksum_update(body.data(), static_cast<std::int64_t>(body.size()), byte_sum, rotating_sum);
    if (byte_sum != trailer.byte_sum || rotating_sum != trailer.rotating_sum) {
        report_printf("Warning: checksum error\n");
    }

    ByteView image = body;
    Buffer unpacked;
    if (header.body_is_packed()) {
        const auto input_length = static_cast<std::int32_t>(body.size());
        const std::int32_t count = unpack_body(body.data(), input_length, nullptr, 0);
        if (count == kUnpackCorrupt) {
            load.fail(format_text("could not unpack file '%s': corrupt compressed data", load.path));
            return 0;
        }
        if (count == kUnpackTooLarge || count > kMaxImageLength) {
            load.fail(format_text("could not read file '%s': file too large", load.path));
            return 0;
        }
        if (count > 0) {
            unpacked = allocate(count);
            if (unpacked) {
                const std::int32_t written = unpack_body(body.data(), input_length, unpacked.get(), count);
                image = ByteView(unpacked.get(), static_cast<std::size_t>(written > 0 ? written : 0));
                owner.reset();
            } else {
                load.failed_errno = ENOMEM;
            }
        }
    }

    LoadedFile file;
    file.header = &header;
    file.image = image.data();
    file.image_length = static_cast<std::int32_t>(image.size());
    if (file.image_length < kMinLengthForFlag) {
        load.fail_truncated(file.image_length, kMinLengthForFlag);
        return 0;
    }
    file.is_hotlap = hotlap_flag(image);
    // Detecting a hotlap's release reads the head of the 1.00 controller log.
    if (file.is_hotlap && forced_version == 0 && file.image_length < kMinLengthForDetectedHotlap) {
        load.fail_truncated(file.image_length, kMinLengthForDetectedHotlap);
        return 0;
    }
    if (!detect_version(file, forced_version)) {
        report_printf("Could not determine version\n");
        return 0;
    }
    const std::int32_t needed = min_length_for_release(file.version);
    if (file.image_length < needed) {
        load.fail_truncated(file.image_length, needed);
        return 0;
    }
    select_offsets(file.version);
    print_report(file);
    return 1;
}

Trailer read_trailer(ByteView bytes) { return Trailer{bytes.u16(0), bytes.u16(2)}; }

}  // namespace

int load_data_file(const char* path, std::string* error_text) {
    if (error_text != nullptr) error_text->clear();
    Load load{path, error_text};

    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) {
        load.fail(format_text("could not open file '%s': %s", path, std::strerror(errno)));
        return 0;
    }
    struct Closer {
        std::FILE*& stream;
        ~Closer() {
            if (stream != nullptr) std::fclose(stream);
        }
    } closer{stream};

    auto failed_call = [&load]() {
        load.failed_errno = errno != 0 ? errno : EIO;
        return load.finish(0);
    };

    if (std::fseek(stream, 0, SEEK_END) != 0) return failed_call();
    const long size = std::ftell(stream);
    if (size < 0) return failed_call();
    if (size <= kFileHeaderSize) return load.finish(0);
    if (std::fseek(stream, 0, SEEK_SET) != 0) return failed_call();

    FileHeader header;
    if (std::fread(header.bytes.data(), 1, kFileHeaderSize, stream) != kFileHeaderSize) {
        return std::ferror(stream) ? failed_call() : load.finish(0);
    }
    if (!accept_header(load, header)) return load.finish(0);

    const std::int64_t body_length = static_cast<std::int64_t>(size) - kFileHeaderSize - kTrailerSize;
    if (!accept_body_length(load, body_length)) return load.finish(0);
    Buffer body = allocate(body_length);
    if (!body) {
        load.failed_errno = ENOMEM;
        return load.finish(0);
    }
    const auto body_size = static_cast<std::size_t>(body_length);
    if (std::fread(body.get(), 1, body_size, stream) != body_size) {
        return std::ferror(stream) ? failed_call() : load.finish(0);
    }
    // The two trailer values; one that fails to arrive stays 1.
    std::uint8_t sums[kTrailerSize] = {1, 0, 1, 0};
    std::fread(sums, 1, 2, stream);
    std::fread(sums + 2, 1, 2, stream);
    std::fclose(stream);
    stream = nullptr;

    return load.finish(report_body(load, header, body, ByteView(body.get(), body_size),
                                   read_trailer(ByteView(sums, kTrailerSize))));
}

int load_data_bytes(const char* path, ByteView file_bytes, std::string* error_text) {
    if (error_text != nullptr) error_text->clear();
    Load load{path, error_text};
    if (file_bytes.size() <= static_cast<std::size_t>(kFileHeaderSize)) return load.finish(0);

    FileHeader header;
    std::memcpy(header.bytes.data(), file_bytes.data(), kFileHeaderSize);
    if (!accept_header(load, header)) return load.finish(0);

    const std::int64_t body_length =
        static_cast<std::int64_t>(file_bytes.size()) - kFileHeaderSize - kTrailerSize;
    if (!accept_body_length(load, body_length)) return load.finish(0);
    const auto body_size = static_cast<std::size_t>(body_length);
    Buffer no_owner;
    return load.finish(report_body(load, header, no_owner, file_bytes.sub(kFileHeaderSize, body_size),
                                   read_trailer(file_bytes.sub(kFileHeaderSize + body_size, kTrailerSize))));
}

}  // namespace pitwise
