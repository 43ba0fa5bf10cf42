#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "container/run_state.hpp"
#include "image/release_detection.hpp"
#include "pitwise/pitwise.hpp"
#include "report/fact_texts.hpp"
#include "support/gp3_builder.hpp"
#include "support/packed_stream.hpp"
#include "support/run_tool.hpp"

namespace pitwise {
namespace {

using testing::Bytes;
using testing::ImageBuilder;
using testing::make_file;
using testing::make_file_from_body;
using testing::Release;
using testing::ScratchDir;
using testing::Trailer;

constexpr std::uint8_t kPacked = testing::kPacked;
constexpr std::uint8_t kKindHotlap = testing::kKindHotlap;
constexpr std::int64_t k64MiB = 64 * 1024 * 1024;

// What reading one file gave: whether it was reported, its refusal text,
// and the text printed for it before any refusal line.
struct Loaded {
    int result;
    std::string error_text;
    std::string printed;
};

// The text of a refused file's refusal, empty for any other.
std::string refusal_of(const FileFacts& facts, std::string_view name) {
    return facts.refusal() != nullptr ? refusal_text(*facts.refusal(), name) : std::string();
}

Loaded loaded_of(const FileFacts& facts, const std::string& name = "f.gp3") {
    StringSink sink;
    write_text_report(facts, name, sink, TextOptions{});
    Loaded loaded{facts.report() != nullptr ? 1 : 0, refusal_of(facts, name), sink.take()};
    if (facts.refusal() != nullptr) {
        const std::string line = "*** " + loaded.error_text + "\n";
        EXPECT_GE(loaded.printed.size(), line.size());
        EXPECT_EQ(loaded.printed.substr(loaded.printed.size() - line.size()), line);
        loaded.printed.resize(loaded.printed.size() - line.size());
    }
    return loaded;
}

Loaded load(const Bytes& file, const std::string& path = "f.gp3", GameRelease forced = 0) {
    RunContext context;
    return loaded_of(read_facts(ByteView(file.data(), file.size()), ReadOptions{forced}, context), path);
}

// The same file written to disk and read through a stream.
Loaded load_from_disk(const Bytes& file, RunContext& context) {
    ScratchDir dir;
    testing::write_file(dir.file("f.gp3"), file);
    std::FILE* stream = std::fopen(dir.file("f.gp3").c_str(), "rb");
    if (stream == nullptr) throw std::runtime_error("cannot open the scratch file");
    const FileFacts facts = read_facts_from_stream(stream, ReadOptions{}, context);
    std::fclose(stream);
    return loaded_of(facts);
}

Bytes first_bytes(Bytes bytes, std::size_t n) {
    bytes.resize(n);
    return bytes;
}

// A flag byte alone: a group whose items never come.
constexpr std::uint8_t kFlagAllLiterals = 0x00;

// A body whose first item reaches back before the output start.
Bytes corrupt_body() { return testing::PackedStream().back_reference(1, 3).bytes(); }

// A body that decodes to `length` zero bytes.
Bytes zeros_body(std::int64_t length) {
    return testing::PackedStream().zeros(static_cast<std::size_t>(length)).bytes();
}

std::string truncated_text(std::int32_t length, std::int32_t needed) {
    return "truncated hotlap or saved game: " + std::to_string(length) + " bytes of game data, at least " +
           std::to_string(needed) + " needed";
}

const std::string kChecksumWarning = "Warning: checksum error\n";

TEST(Loader, RejectsFilesThatAreNoHotlapOrSavedGame) {
    const Bytes header_only = make_file_from_body(kKindHotlap, {});  // 36 bytes, empty body
    const struct {
        const char* name;
        Bytes file;
        std::string error_text;
        std::string printed;
    } cases[] = {
        {"empty file", {}, "", ""},
        {"32 bytes", first_bytes(header_only, 32), "", ""},
        {"33 bytes", first_bytes(header_only, 33), "", ""},
        {"34 bytes", first_bytes(header_only, 34), "", ""},
        {"35 bytes", first_bytes(header_only, 35), "", ""},
        {"36 bytes", header_only, truncated_text(0, 82361), ""},
        {"36 bytes, packed", make_file_from_body(kKindHotlap | kPacked, {}), truncated_text(0, 82361), ""},
        {"36 bytes, wrong trailer", make_file_from_body(kKindHotlap, {}, Trailer::wrong),
         truncated_text(0, 82361), kChecksumWarning},
        {"34 bytes, wrong magic", first_bytes(make_file_from_body(kKindHotlap, {}, Trailer::correct, 0), 34),
         "not a gp3 data file", ""},
        {"34 bytes, rejected kind", first_bytes(make_file_from_body(13, {}), 34), "not a gp3 hotlap or saved game",
         ""},
        {"wrong magic", make_file_from_body(kKindHotlap, {1, 2, 3}, Trailer::correct, 0x853DA1BF),
         "not a gp3 data file", ""},
        {"magic in the wrong byte order", make_file_from_body(kKindHotlap, {1}, Trailer::correct, 0xBEA13D85),
         "not a gp3 data file", ""},
        {"wrong magic and rejected kind", make_file_from_body(10, {1}, Trailer::correct, 0), "not a gp3 data file",
         ""},
        {"packed body of a single flag byte", make_file_from_body(kKindHotlap | kPacked, {kFlagAllLiterals}),
         truncated_text(1, 82361), ""},
        {"corrupt back-reference", make_file_from_body(kKindHotlap | kPacked, corrupt_body()),
         "could not unpack file 'f.gp3': corrupt compressed data", ""},
        {"corrupt back-reference, wrong trailer",
         make_file_from_body(kKindHotlap | kPacked, corrupt_body(), Trailer::wrong),
         "could not unpack file 'f.gp3': corrupt compressed data", kChecksumWarning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = load(c.file);
        EXPECT_EQ(loaded.result, 0);
        EXPECT_EQ(loaded.error_text, c.error_text);
        EXPECT_EQ(loaded.printed, c.printed);
    }
}

TEST(Loader, AcceptsNineKindsAndRejectsTheOthers) {
    const Bytes image = ImageBuilder(Release::v113, 260060).bytes();
    for (int kind = 0; kind < 16; ++kind) {
        for (const std::uint8_t extra_bits : {std::uint8_t{0}, kPacked, std::uint8_t{0x70}}) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << ", bits " << int{extra_bits});
            const auto kind_byte = static_cast<std::uint8_t>(kind | extra_bits);
            const Bytes body = (extra_bits & kPacked) != 0 ? testing::pack_body(image) : image;
            const Loaded loaded = load(make_file_from_body(kind_byte, body));
            const bool accepted = kind >= 5 && kind != 10 && kind != 13;
            EXPECT_EQ(loaded.result, accepted ? 1 : 0);
            EXPECT_EQ(loaded.error_text, accepted ? "" : "not a gp3 hotlap or saved game");
            if (accepted) {
                EXPECT_EQ(loaded.printed.rfind(" GP3 1.13  Saved game for ", 0), 0u) << loaded.printed;
            } else {
                EXPECT_EQ(loaded.printed, "");
            }
        }
    }
}

// The shortest images the report can read: the hotlap flag; a hotlap's
// release detection; the car arrays of the release.
TEST(Loader, RejectsImagesTooShortForTheReport) {
    const struct {
        std::size_t length;
        bool hotlap;
        GameRelease forced;
        bool packed;
        std::int32_t needed;  // 0: long enough
    } cases[] = {
        {82360, false, 0, false, 82361},
        {82360, false, 0, true, 82361},  // the unpacked length counts
        {82360, true, 113, false, 82361},
        {82361, false, 0, false, 260060},
        {82361, true, 0, false, 276492},
        {276491, true, 0, true, 276492},
        {276492, true, 0, false, 0},
        {276491, true, 113, false, 0},  // forced: no detection to read the log head for
        {260059, true, 113, false, 260060},
        {260059, false, 0, false, 260060},
        {260060, false, 0, false, 0},
        {260059, false, 105, false, 260060},
        {259883, false, 100, false, 259884},
        {259884, false, 100, false, 0},
        {259883, true, 100, true, 259884},
        {259884, true, 100, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << " bytes, hotlap " << c.hotlap << ", -z" << c.forced
                                          << ", packed " << c.packed);
        ImageBuilder image(Release::v113, c.length);
        image.hotlap_flag(c.hotlap ? 1 : 0);
        const Loaded loaded = load(make_file(kKindHotlap, image.bytes(), c.packed), "f.gp3", c.forced);
        if (c.needed == 0) {
            EXPECT_EQ(loaded.result, 1);
            EXPECT_EQ(loaded.error_text, "");
            EXPECT_EQ(loaded.printed.rfind(" GP3 ", 0), 0u) << loaded.printed;
        } else {
            EXPECT_EQ(loaded.result, 0);
            EXPECT_EQ(loaded.error_text, truncated_text(static_cast<std::int32_t>(c.length), c.needed));
            EXPECT_EQ(loaded.printed, "");
        }
    }
}

// Packing and the trailer change nothing in the report; a wrong trailer only
// adds the warning before it.
TEST(Loader, ReportIsTheSameForPackedAndStoredBodies) {
    const Bytes image = testing::realistic_saved_game(Release::v113).bytes();
    const Loaded reference = load(make_file(testing::kKindChampionship, image, false));
    ASSERT_EQ(reference.result, 1);
    ASSERT_EQ(reference.error_text, "");
    ASSERT_EQ(reference.printed.rfind(" GP3 1.13  Saved game for ", 0), 0u) << reference.printed;
    const struct {
        const char* name;
        bool packed;
        Trailer trailer;
        std::string printed;
    } cases[] = {
        {"packed", true, Trailer::correct, reference.printed},
        {"stored, wrong trailer", false, Trailer::wrong, kChecksumWarning + reference.printed},
        {"packed, wrong trailer", true, Trailer::wrong, kChecksumWarning + reference.printed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = load(make_file(testing::kKindChampionship, image, c.packed, c.trailer));
        EXPECT_EQ(loaded.result, 1);
        EXPECT_EQ(loaded.error_text, "");
        EXPECT_EQ(loaded.printed, c.printed);
    }
}

// The checksum covers the header bytes the loader does not interpret, and a
// trailer with one wrong byte in either sum is caught.
TEST(Loader, ChecksumCoversHeaderAndBody) {
    const Bytes good = make_file(testing::kKindQuickRace, ImageBuilder(Release::v113, 260060).bytes());
    const std::size_t n = good.size();
    const std::size_t kUninterpretedHeaderByte = 17, kLastBodyByte = n - 5, kByteSumHigh = n - 3,
                      kRotatingSumLow = n - 2;
    for (const std::size_t at : {kUninterpretedHeaderByte, kLastBodyByte, kByteSumHigh, kRotatingSumLow}) {
        SCOPED_TRACE(at);
        Bytes bad = good;
        bad[at] = static_cast<std::uint8_t>(bad[at] ^ 0x01);
        const Loaded loaded = load(bad);
        EXPECT_EQ(loaded.printed.rfind(kChecksumWarning, 0), 0u) << loaded.printed;
    }
    EXPECT_EQ(load(good).printed.find("Warning"), std::string::npos);
}

// An error number left behind by an earlier call, or set by a call that
// succeeded, never turns a good file into a read error.
TEST(Loader, StaleErrorNumberIsNoReadError) {
    const Bytes file = make_file(kKindHotlap, testing::realistic_hotlap(Release::v100).bytes());
    const Loaded reference = load(file);
    ASSERT_EQ(reference.result, 1);

    errno = EINVAL;
    const Loaded from_bytes = load(file);
    EXPECT_EQ(from_bytes.result, 1);
    EXPECT_EQ(from_bytes.error_text, "");
    EXPECT_EQ(from_bytes.printed, reference.printed);

    errno = ENOENT;
    RunContext context;
    const Loaded from_disk = load_from_disk(file, context);
    EXPECT_EQ(from_disk.result, 1);
    EXPECT_EQ(from_disk.error_text, "");
    EXPECT_EQ(from_disk.printed, reference.printed);
}

// A path far longer than any fixed message buffer stays whole in the text.
TEST(Loader, LongPathIsKeptWholeInErrorText) {
    std::string path;
    while (path.size() < 1500) path += "a-rather-long-directory-name/";
    path += "f.gp3";
    const Loaded corrupt = load(make_file_from_body(kKindHotlap | kPacked, corrupt_body()), path);
    EXPECT_EQ(corrupt.error_text, "could not unpack file '" + path + "': corrupt compressed data");
    const Loaded too_large = load(make_file_from_body(kKindHotlap | kPacked, zeros_body(k64MiB + 1)), path);
    EXPECT_EQ(too_large.error_text, "could not read file '" + path + "': file too large");
}

// 64 MiB is the largest stored body and the largest unpacked image.
TEST(Loader, SizeLimitOf64MiB) {
    const struct {
        const char* name;
        Bytes file;
        bool accepted;
    } cases[] = {
        {"image of 64 MiB", make_file_from_body(kKindHotlap | kPacked, zeros_body(k64MiB)), true},
        {"image of 64 MiB + 1", make_file_from_body(kKindHotlap | kPacked, zeros_body(k64MiB + 1)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = load(c.file);
        EXPECT_EQ(loaded.result, c.accepted ? 1 : 0);
        EXPECT_EQ(loaded.error_text, c.accepted ? "" : "could not read file 'f.gp3': file too large");
    }
    for (const std::int64_t body_length : {k64MiB, k64MiB + 1}) {
        SCOPED_TRACE(body_length);
        const Loaded loaded =
            load(make_file_from_body(kKindHotlap, Bytes(static_cast<std::size_t>(body_length), 0)));
        EXPECT_EQ(loaded.result, body_length == k64MiB ? 1 : 0);
        EXPECT_EQ(loaded.error_text, body_length == k64MiB ? "" : "could not read file 'f.gp3': file too large");
    }
}

// A file read from disk gives what its bytes give, with one context reused
// from file to file in any order: a buffer left from a larger file changes
// nothing for the next.
TEST(Reader, StreamAndBytesAgreeWithOneContextForAllFiles) {
    const std::vector<Bytes> files = {
        make_file(testing::kKindChampionship, testing::realistic_saved_game(Release::v113).bytes(), true),
        make_file(kKindHotlap, testing::realistic_hotlap(Release::v100).bytes(), true),
        make_file(kKindHotlap, testing::realistic_hotlap(Release::v113).bytes(), false),
        make_file_from_body(kKindHotlap | kPacked, corrupt_body()),
        make_file(kKindHotlap, ImageBuilder(Release::v113, 90000).hotlap_flag(1).bytes(), true),
        make_file(testing::kKindQuickRace, testing::realistic_saved_game(Release::v100).bytes(), true,
                  Trailer::wrong),
    };
    RunContext shared;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ", file " << i);
            const Loaded fresh = load(files[i]);
            const Loaded reused =
                loaded_of(read_facts(ByteView(files[i].data(), files[i].size()), ReadOptions{}, shared));
            const Loaded from_disk = load_from_disk(files[i], shared);
            for (const Loaded* other : {&reused, &from_disk}) {
                EXPECT_EQ(other->result, fresh.result);
                EXPECT_EQ(other->error_text, fresh.error_text);
                EXPECT_EQ(other->printed, fresh.printed);
            }
        }
    }
}

// When the image cannot be had (memory exhausted: here a context whose
// limit is below the image), the file is refused with that message alone and
// nothing of it is reported; the checksum warning still comes first.
TEST(Reader, ImageThatCannotBeHadIsRefusedAlone) {
    const Bytes image = testing::realistic_hotlap(Release::v113).bytes();
    for (const Trailer trailer : {Trailer::correct, Trailer::wrong}) {
        SCOPED_TRACE(trailer == Trailer::correct ? "correct trailer" : "wrong trailer");
        const Bytes file = make_file(kKindHotlap, image, true, trailer);
        RunContext small(RunContext::Options{.memory_limit = image.size() / 2});
        const Loaded loaded =
            loaded_of(read_facts(ByteView(file.data(), file.size()), ReadOptions{}, small));
        EXPECT_EQ(loaded.result, 0);
        EXPECT_EQ(loaded.error_text, "could not read file 'f.gp3': Cannot allocate memory");
        EXPECT_EQ(loaded.printed, trailer == Trailer::wrong ? kChecksumWarning : "");
    }
    // A stored body needs no image buffer; a stream needs room for the file's bytes.
    const Bytes stored = make_file(kKindHotlap, image, false);
    RunContext small(RunContext::Options{.memory_limit = image.size() / 2});
    EXPECT_EQ(loaded_of(read_facts(ByteView(stored.data(), stored.size()), ReadOptions{}, small)).result, 1);
    EXPECT_EQ(load_from_disk(stored, small).error_text, "could not read file 'f.gp3': Cannot allocate memory");
    // Room for the image is all a packed file needs from bytes in memory.
    RunContext enough(RunContext::Options{.memory_limit = image.size()});
    const Bytes packed = make_file(kKindHotlap, image, true);
    EXPECT_EQ(loaded_of(read_facts(ByteView(packed.data(), packed.size()), ReadOptions{}, enough)).printed,
              load(packed).printed);
}

// The run context's limit is on both buffers together: a file read from a
// stream holds its bytes while its image is unpacked, so the two must fit
// side by side, to the byte.
TEST(Reader, MemoryLimitCountsBothBuffers) {
    const Bytes image = testing::realistic_hotlap(Release::v113).bytes();
    const Bytes packed = make_file(kKindHotlap, image, true);
    ASSERT_LT(packed.size(), image.size());
    RunContext exact(RunContext::Options{.memory_limit = packed.size() + image.size()});
    EXPECT_EQ(load_from_disk(packed, exact).result, 1);
    const auto held = [](RunContext& context) {
        return run_state(context).file_buffer().capacity() + run_state(context).image_buffer().capacity();
    };
    EXPECT_EQ(held(exact), packed.size() + image.size());
    RunContext one_short(RunContext::Options{.memory_limit = packed.size() + image.size() - 1});
    EXPECT_EQ(load_from_disk(packed, one_short).error_text, "could not read file 'f.gp3': Cannot allocate memory");
    // Either buffer alone would have fitted under that limit; together they never pass it.
    EXPECT_LE(held(one_short), packed.size() + image.size() - 1);
}

// What can be said from a file's size and header alone, before its body is read.
TEST(Reader, VerdictBeforeTheBody) {
    const Bytes good = make_file(kKindHotlap, testing::realistic_hotlap(Release::v113).bytes(), true);
    const ByteView head(good.data(), 32);
    const Bytes not_gp3 = make_file_from_body(kKindHotlap, {1, 2, 3}, Trailer::correct, 0);
    const Bytes rejected_kind = make_file_from_body(13, {1, 2, 3});
    enum class Status { ignored, refused };
    const struct {
        const char* name;
        ByteView head;
        std::uint64_t size;
        bool decided;
        Status status;
        std::string refusal;
    } cases[] = {
        {"empty", ByteView(), 0, true, Status::ignored, ""},
        {"32 bytes", head, 32, true, Status::ignored, ""},
        {"35 bytes: no room for the trailer", head, 35, true, Status::ignored, ""},
        {"not a GP3 file", ByteView(not_gp3.data(), 32), 1u << 30, true, Status::refused, "not a gp3 data file"},
        {"rejected kind", ByteView(rejected_kind.data(), 32), 100, true, Status::refused,
         "not a gp3 hotlap or saved game"},
        {"body of 64 MiB + 1", head, k64MiB + 37, true, Status::refused,
         "could not read file 'big.gp3': file too large"},
        {"body of 64 MiB", head, k64MiB + 36, false, Status::ignored, ""},
        {"a real file", head, good.size(), false, Status::ignored, ""},
        {"header not given yet", ByteView(good.data(), 10), good.size(), false, Status::ignored, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<FileFacts> verdict = verdict_before_body(c.head, c.size);
        ASSERT_EQ(verdict.has_value(), c.decided);
        if (!verdict) continue;
        EXPECT_EQ(verdict->ignored(), c.status == Status::ignored);
        EXPECT_EQ(refusal_of(*verdict, "big.gp3"), c.refusal);
    }
}

}  // namespace
}  // namespace pitwise
