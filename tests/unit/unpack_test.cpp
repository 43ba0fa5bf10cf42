/*
 * Tests unpack_body and unpack_body_summed on hand-made streams, on images packed by the test-file
 * builder and on random streams. An expected result is written out by hand, is the image that was
 * packed, or comes from testing::reference_unpack. The pass helpers share one pattern: a sizing
 * call has no output buffer and gives the decoded length, while a decoding call fills a buffer
 * with a guard zone behind it, so a write just past the capacity shows. The hand-made cases serve
 * both functions, and the summed tests also compare the checksum with one taken separately over
 * the same input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "container/checksum.hpp"
#include "container/unpack.hpp"
#include "support/gp3_builder.hpp"
#include "support/packed_stream.hpp"
#include "support/reference_unpack.hpp"

namespace pitwise {
namespace {

using testing::Bytes;
using testing::PackedStream;

// A null output with capacity 0 asks only for the decoded length. A real buffer with capacity 0 is
// a different request: a stream that decodes to at least one byte must then fail.
std::int32_t sizing_pass(const Bytes& input) {
    return unpack_body(input.data(), static_cast<std::int32_t>(input.size()), nullptr, 0);
}

// The decoding pass into a buffer of `capacity` bytes followed by a guard
// zone; the result carries the buffer and whether the guard stayed intact.
struct Decoded {
    // The raw result of unpack_body: the decoded length, or an error code such as kUnpackCorrupt.
    // It can be less than output.size() when the capacity was generous.
    std::int32_t count;
    Bytes output;  // the first `capacity` bytes of the buffer
    bool guard_intact;
};

// Fills the whole buffer before decoding, not only the guard zone, so a test can also tell which
// bytes inside the capacity were left unwritten.
constexpr std::uint8_t kGuardByte = 0xA5;
constexpr std::size_t kGuardLength = 64;

// The decoder is told only `capacity`, although the block is kGuardLength bytes longer, so an
// overrun of up to 64 bytes stays inside the allocation and is reported as a broken guard. The
// extra bytes also keep the output pointer non-null at capacity 0, so the call cannot turn into a
// sizing pass.
Decoded decoding_pass(const Bytes& input, std::size_t capacity) {
    Bytes buffer(capacity + kGuardLength, kGuardByte);
    const std::int32_t count = unpack_body(input.data(), static_cast<std::int32_t>(input.size()),
                                           buffer.data(), static_cast<std::int32_t>(capacity));
    // Must run before the resize below, which cuts the guard zone off.
    const bool intact = std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(capacity), buffer.end(),
                                    [](std::uint8_t b) { return b == kGuardByte; });
    buffer.resize(capacity);
    return {count, buffer, intact};
}

Bytes as_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// One stream and what it decodes to. The size of `expected` is also the count both passes must
// return, and the tests derive the capacity from it.
struct UnpackCase {
    std::string name;
    Bytes input;
    Bytes expected;
};

// Printable text from '!' to 'y' that repeats every 89 bytes. As 89 does not divide 8192, a copy
// from the wrong end of the window gives other characters: byte 0 is '!', byte 8191 is '$'.
std::string some_bytes(std::size_t n) {
    std::string text(n, '\0');
    for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>('!' + i % 89);
    return text;
}

// `count` back-references after the stream's items so far.
PackedStream with_back_references(PackedStream s, int count, unsigned distance, unsigned length) {
    // Works on its own copy of the stream, so the caller's stream is not extended.
    for (int i = 0; i < count; ++i) s.back_reference(distance, length);
    return s;
}

// Valid streams and their output, shared by the plain and the summed tests. None reaches before
// the output start; those streams have tests of their own. A new case added here is run through
// both functions.
std::vector<UnpackCase> decoding_cases() {
    // Flag bits are read from the lowest up, and a set bit means a two-byte back-reference, low
    // byte first. In the first case 0x08 marks item 3: bytes 02 60 form 0x6002, whose top three
    // bits give 3 + 3 = 6 for the length and whose low 13 bits give 2 + 1 = 3 for the distance. In
    // the second, 0xE000 gives length 7 + 3 = 10 and distance 1, so one 'z' becomes eleven.
    std::vector<UnpackCase> cases = {
        {"worked example: abc, distance 3 length 6, X",
         {0x08, 0x61, 0x62, 0x63, 0x02, 0x60, 0x58}, as_bytes("abcabcabcX")},
        {"worked example: z, distance 1 length 10", {0x02, 0x7A, 0x00, 0xE0}, as_bytes("zzzzzzzzzzz")},
        {"worked example: two literals", {0x00, 0x61, 0x62}, as_bytes("ab")},
        {"empty input", {}, {}},
        {"single flag byte for literals", PackedStream().literal(0).cut_to(1), {}},
        {"single flag byte for back-references", with_back_references(PackedStream(), 8, 1, 3).cut_to(1), {}},
        {"eight literals, then the next flag byte",
         PackedStream().literals("abcdefghi").bytes(), as_bytes("abcdefghi")},
    };

    // The eight literals fill the first group, so the references fill the second one alone and its
    // flag byte is 0xFF. Each copies the previous 8 bytes: 8 + 8 * 8 = 72 bytes, the text nine
    // times.
    const PackedStream eight_refs = with_back_references(PackedStream().literals("abcdefgh"), 8, 8, 8);
    std::string nine_times;
    for (int i = 0; i < 9; ++i) nine_times += "abcdefgh";
    cases.push_back({"flag 0xFF: eight back-references", eight_refs.bytes(), as_bytes(nine_times)});

    cases.push_back({"length field 0 copies 3",
                     PackedStream().literals("abc").back_reference(3, 3).bytes(), as_bytes("abcabc")});
    // The length exceeds the distance, so the copy has to read bytes it has just written: two
    // literals and ten copied bytes give "ab" six times.
    cases.push_back({"length field 7 copies 10, overlapping",
                     PackedStream().literals("ab").back_reference(2, 10).bytes(),
                     as_bytes("abababababab")});
    cases.push_back({"distance 1 repeats the last byte",
                     PackedStream().literals("xyz").back_reference(1, 5).bytes(), as_bytes("xyzzzzzz")});

    // 8192 is the largest distance that 13 bits can hold (0x1FFF + 1). With exactly 8192 bytes
    // written it points at byte 0, the last position that is still valid.
    const std::string window = some_bytes(8192);
    cases.push_back({"distance 8192 reads the oldest byte of the window",
                     PackedStream().literals(window).back_reference(8192, 3).bytes(),
                     as_bytes(window + window.substr(0, 3))});

    // The full stream is a flag byte, eight literals, a second flag byte and 'i'. Ten bytes keep
    // the second flag byte but not its item, which must add nothing.
    cases.push_back({"stream ends right after a flag byte",
                     PackedStream().literals("abcdefghi").cut_to(10), as_bytes("abcdefgh")});
    // Two literals and six references make the flag byte 0xFC. The cut keeps only the flag and
    // "ab", so six set bits have no bytes behind them; that is a normal end, not corruption.
    cases.push_back({"group cut short: set flag bits of missing items ignored",
                     with_back_references(PackedStream().literals("ab"), 6, 1, 3).cut_to(3), as_bytes("ab")});
    cases.push_back({"group cut short after a back-reference",
                     PackedStream().literals("ab").back_reference(2, 3).bytes(), as_bytes("ababa")});
    // Stops at 7 because eight literals would complete the group.
    for (std::size_t items = 1; items < 8; ++items) {
        const std::string text = some_bytes(items);
        cases.push_back({"group cut short after " + std::to_string(items) + " literals",
                         PackedStream().literals(text).bytes(), as_bytes(text)});
    }
    // The flag bit promises two bytes and only one is there. The decoder must drop the item
    // without an error and keep what came before it.
    cases.push_back({"half back-reference at the end is dropped",
                     PackedStream().literal('a').half_back_reference(1).bytes(), as_bytes("a")});
    cases.push_back({"half back-reference as the only item is dropped",
                     PackedStream().half_back_reference(1).bytes(), {}});
    return cases;
}

TEST(Unpack, BothPassesDecodeTheCases) {
    for (const UnpackCase& c : decoding_cases()) {
        SCOPED_TRACE(c.name);
        const auto n = static_cast<std::int32_t>(c.expected.size());
        EXPECT_EQ(sizing_pass(c.input), n);
        // The capacity is exactly the decoded size, so a decoder that needs spare room at the end
        // would fail here or break the guard. For the cases with no output it is 0.
        const Decoded decoded = decoding_pass(c.input, c.expected.size());
        EXPECT_EQ(decoded.count, n);
        EXPECT_EQ(decoded.output, c.expected);
        EXPECT_TRUE(decoded.guard_intact);
    }
}

TEST(Unpack, InputLengthOfZeroOrLessGivesZero) {
    // At its real length this stream decodes to "ab", so a result of 0 shows that the length
    // argument was obeyed and the bytes were not read as a stream.
    const Bytes input = {0x00, 0x61, 0x62};
    std::uint8_t out[8] = {};
    for (const std::int32_t length : {0, -1, -100}) {
        EXPECT_EQ(unpack_body(input.data(), length, nullptr, 0), 0) << length;
        EXPECT_EQ(unpack_body(input.data(), length, out, sizeof out), 0) << length;
    }
}

// Except for the first case, each distance is exactly one more than the bytes written so far: 4
// after 3, 10 after 9, 8192 after 8191. The first case refers back when nothing has been written
// at all.
TEST(Unpack, BackReferenceBeforeTheOutputStartIsCorruptInBothPasses) {
    const std::string window = some_bytes(8191);
    const struct {
        const char* name;
        Bytes input;
    } cases[] = {
        {"first item", PackedStream().back_reference(1, 3).bytes()},
        {"distance one past the output", PackedStream().literals("abc").back_reference(4, 3).bytes()},
        {"in a later group",
         PackedStream().literals("abcdefghi").back_reference(10, 3).bytes()},
        {"distance 8192 after 8191 bytes", PackedStream().literals(window).back_reference(8192, 3).bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sizing_pass(c.input), kUnpackCorrupt);
        // Far more room than any of these streams could fill. unpack_body also returns
        // kUnpackCorrupt for a buffer that is too small, so a tight capacity would hide which
        // check had failed.
        const Decoded decoded = decoding_pass(c.input, 16384);
        EXPECT_EQ(decoded.count, kUnpackCorrupt);
        EXPECT_TRUE(decoded.guard_intact);
    }
}

TEST(Unpack, TooSmallCapacityNeverWritesPastIt) {
    const std::vector<Bytes> inputs = {
        {0x08, 0x61, 0x62, 0x63, 0x02, 0x60, 0x58},
        {0x02, 0x7A, 0x00, 0xE0},
        {0x00, 0x61, 0x62},
    };
    for (const Bytes& input : inputs) {
        const std::int32_t needed = sizing_pass(input);
        ASSERT_GT(needed, 0);
        // Covers every capacity that is too small, so the end of the buffer falls on literals, on
        // the start of a copy and in the middle of one. Capacity 0 is included, with a real
        // buffer.
        for (std::int32_t capacity = 0; capacity < needed; ++capacity) {
            SCOPED_TRACE(::testing::Message() << "needed " << needed << ", capacity " << capacity);
            const Decoded decoded = decoding_pass(input, static_cast<std::size_t>(capacity));
            EXPECT_EQ(decoded.count, kUnpackCorrupt);
            EXPECT_TRUE(decoded.guard_intact);
        }
        // A larger buffer than needed: the count is still the decoded length.
        const Decoded roomy = decoding_pass(input, static_cast<std::size_t>(needed) + 5);
        EXPECT_EQ(roomy.count, needed);
        EXPECT_TRUE(roomy.guard_intact);
    }
}

// Random bytes whose compressibility is set by `repeat_chance`: a byte is
// either fresh or copied from up to 9000 bytes back (past the window too), in
// runs, so the packer meets short and long, near and overlapping matches.
Bytes random_image(std::mt19937& rng, std::size_t length, double repeat_chance) {
    Bytes image;
    image.reserve(length);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> run(1, 14);
    while (image.size() < length) {
        if (!image.empty() && chance(rng) < repeat_chance) {
            // Drawn once per run, so the whole run repeats from one distance. The lower bound of 1
            // is valid only because the image is known not to be empty here.
            const std::size_t distance =
                std::uniform_int_distribution<std::size_t>(1, std::min<std::size_t>(image.size(), 9000))(rng);
            for (std::size_t n = run(rng); n > 0 && image.size() < length; --n) {
                // The source index moves along as the image grows. With 5 bytes, distance 2 and a
                // run of 4 it reads bytes 3, 4, 5 and 6, the last two made by the run itself.
                image.push_back(image[image.size() - distance]);
            }
        } else {
            image.push_back(static_cast<std::uint8_t>(byte(rng)));
        }
    }
    return image;
}

TEST(Unpack, RoundTripOfPackedImages) {
    std::vector<std::pair<std::string, Bytes>> images = {
        {"hotlap 1.00", testing::realistic_hotlap(testing::Release::v100).bytes()},
        {"hotlap 1.13", testing::realistic_hotlap(testing::Release::v113).bytes()},
        {"saved game 1.00", testing::realistic_saved_game(testing::Release::v100).bytes()},
        {"saved game 1.13", testing::realistic_saved_game(testing::Release::v113).bytes()},
        {"zeroed", Bytes(30000, 0)},
    };
    // A fixed seed, so a failing image comes back on the next run of the same build.
    std::mt19937 rng(20240601);
    for (const double repeat_chance : {0.0, 0.5, 0.9, 0.99}) {
        // Lengths 1 to 3 are too short for a literal followed by the shortest copy of 3; 11 just
        // fits a literal and the longest copy of 10; 9000 and 40000 go past the 8192-byte window.
        for (const std::size_t length : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{11},
                                         std::size_t{200}, std::size_t{9000}, std::size_t{40000}}) {
            images.push_back({"random, repeat chance " + std::to_string(repeat_chance) + ", length " +
                                  std::to_string(length),
                              random_image(rng, length, repeat_chance)});
        }
    }
    for (const auto& [name, image] : images) {
        SCOPED_TRACE(name);
        const Bytes packed = testing::pack_body(image);
        const auto n = static_cast<std::int32_t>(image.size());
        EXPECT_EQ(sizing_pass(packed), n);
        const Decoded decoded = decoding_pass(packed, image.size());
        EXPECT_EQ(decoded.count, n);
        EXPECT_TRUE(decoded.output == image);
        EXPECT_TRUE(decoded.guard_intact);
        // An empty image would make size() - 1 wrap around to a huge capacity.
        if (n > 0) {
            const Decoded one_short = decoding_pass(packed, image.size() - 1);
            EXPECT_EQ(one_short.count, kUnpackCorrupt);
            EXPECT_TRUE(one_short.guard_intact);
        }
    }
}

// Streams no packer would write: random flags, literals and back-references
// (now and then reaching before the output), cut at a random byte, so that
// groups end early and back-references lose their second byte.
TEST(Unpack, AgreesWithPlainDecodingOnRandomStreams) {
    std::mt19937 rng(77);
    int corrupt = 0;
    for (int round = 0; round < 400; ++round) {
        PackedStream s;
        // The output length the stream would have if it were valid and uncut. It bounds the
        // distances below and later gives a buffer size that is certainly large enough.
        std::size_t written = 0;
        // Now and then a long stream, to run well past the first 8192 bytes.
        const int groups = std::uniform_int_distribution<int>(1, round % 20 == 0 ? 3000 : 40)(rng);
        for (int g = 0; g < groups; ++g) {
            auto flags = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(rng));
            // Mostly open with a literal, so that most streams get past their first item.
            if (written == 0 && round % 10 != 0) flags = static_cast<std::uint8_t>(flags & 0xFE);
            for (int item = 0; item < 8; ++item) {
                if ((flags >> item & 1) == 0) {
                    s.literal(static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(rng)));
                    ++written;
                    continue;
                }
                const bool reach_out = std::uniform_int_distribution<int>(0, 150)(rng) == 0;
                // With probability 1 in 151 the distance may be anything up to 8192, which is too
                // far only if it exceeds `written`. Otherwise it stays within the output, except
                // when nothing has been written: the clamp then gives 1, and the reference is
                // corrupt.
                const std::size_t max_distance = reach_out ? 8192 : std::clamp<std::size_t>(written, 1, 8192);
                const auto distance =
                    static_cast<unsigned>(std::uniform_int_distribution<std::size_t>(1, max_distance)(rng));
                const unsigned length = std::uniform_int_distribution<unsigned>(3, 10)(rng);
                s.back_reference(distance, length);
                written += static_cast<std::size_t>(length);
            }
        }
        Bytes input = s.bytes();
        // The new size may be 0, so empty input is covered too.
        input.resize(std::uniform_int_distribution<std::size_t>(0, input.size())(rng));

        const auto input_length = static_cast<std::int32_t>(input.size());
        const std::int32_t count = testing::reference_unpack(input.data(), input_length, nullptr, 0);
        SCOPED_TRACE(::testing::Message() << "round " << round << ", plain count " << count);
        ASSERT_EQ(sizing_pass(input), count);
        if (count == kUnpackCorrupt) {
            ++corrupt;
            // `written` counts the uncut stream, so the buffer is large enough for anything
            // decoded before the bad reference, and the failure cannot come from a lack of room.
            EXPECT_EQ(decoding_pass(input, written + 16).count, kUnpackCorrupt);
            continue;
        }
        Bytes expected(static_cast<std::size_t>(count));
        ASSERT_EQ(testing::reference_unpack(input.data(), input_length, expected.data(), count), count);
        const Decoded decoded = decoding_pass(input, static_cast<std::size_t>(count));
        ASSERT_EQ(decoded.count, count);
        EXPECT_TRUE(decoded.output == expected);
        EXPECT_TRUE(decoded.guard_intact);
    }
    // Both kinds of stream were met.
    EXPECT_GT(corrupt, 0);
    // 400 is the number of rounds above, so this requires at least one stream that decodes. Change
    // both numbers together.
    EXPECT_LT(corrupt, 400);
}

// ---- the decoding pass that also takes the checksum -------------------------

// Sums that do not start at 0: the pass must advance the caller's values.
constexpr Checksum kStartSums{0x1234, 0xABCD};

// The expected checksum, taken over the input in one separate call. It starts from a copy of
// kStartSums, just as summed_pass does, so the two results can be compared directly.
Checksum sums_of_whole(const Bytes& input) {
    Checksum sums = kStartSums;
    checksum_update(input.data(), static_cast<std::int64_t>(input.size()), sums.byte_sum, sums.rotating_sum);
    return sums;
}

// unpack_body_summed into `capacity` bytes and a guard zone, from kStartSums.
struct Summed {
    Decoded decoded;
    Checksum sums;
};

// Same buffer layout as decoding_pass, but it calls unpack_body_summed and also hands back the
// advanced sums. The sums are returned for failed decodes as well, since they must be right there
// too.
Summed summed_pass(const Bytes& input, std::size_t capacity) {
    Bytes buffer(capacity + kGuardLength, kGuardByte);
    Checksum sums = kStartSums;
    const std::int32_t count = unpack_body_summed(input.data(), static_cast<std::int32_t>(input.size()),
                                                  buffer.data(), static_cast<std::int32_t>(capacity), sums);
    const bool intact = std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(capacity), buffer.end(),
                                    [](std::uint8_t b) { return b == kGuardByte; });
    buffer.resize(capacity);
    return {{count, buffer, intact}, sums};
}

// Packed on the first call and then shared, so the tests that use it pay for the packing once. The
// reference stays valid until the program ends.
const Bytes& packed_hotlap() {
    static const Bytes packed = testing::pack_body(testing::realistic_hotlap(testing::Release::v113).bytes());
    return packed;
}

// Long enough for the fast loop, which then meets the reach before the start.
Bytes corrupt_after_a_long_start() {
    // The 40 literals fill five groups, 45 bytes of input. The next reference has distance 42 with
    // 40 bytes written, so it reaches two bytes before the output. The 40 references after it
    // bring the input to 133 bytes, 85 of them behind the error, which a checksum that stopped at
    // the error would miss.
    PackedStream s;
    s.literals(some_bytes(40)).back_reference(42, 3);
    return with_back_references(std::move(s), 40, 1, 10).bytes();
}

// The checksum covers the input, not the output, so it must be complete even if decoding stops
// early or a last half reference is dropped. The cases put the stopping point at the first item,
// inside a long stream and at the end of the buffer.
TEST(UnpackSummed, SumsTheWholeInputWhateverTheResult) {
    const std::int32_t hotlap_size = sizing_pass(packed_hotlap());
    // Also catches a negative error code before the cast below would turn it into a huge capacity.
    ASSERT_GT(hotlap_size, 1000);
    const auto hotlap_capacity = static_cast<std::size_t>(hotlap_size);
    const struct {
        const char* name;
        Bytes input;
        std::size_t capacity;
        std::int32_t expected;
    } cases[] = {
        {"decodes", PackedStream().literals("abc").back_reference(3, 6).literal('X').bytes(), 10, 10},
        {"decodes a packed image", packed_hotlap(), hotlap_capacity + 100, hotlap_size},
        {"corrupt at the first item", PackedStream().back_reference(1, 3).literals("abc").bytes(), 64,
         kUnpackCorrupt},
        {"corrupt in the fast loop", corrupt_after_a_long_start(), 4096, kUnpackCorrupt},
        {"no room for the last byte", PackedStream().literals("abc").back_reference(3, 6).literal('X').bytes(), 9,
         kUnpackNoRoom},
        {"no room halfway through a packed image", packed_hotlap(), hotlap_capacity / 2, kUnpackNoRoom},
        {"no room at all", PackedStream().literals("ab").bytes(), 0, kUnpackNoRoom},
        {"dangling first byte of a back-reference", PackedStream().literals("xyz").half_back_reference(2).bytes(), 8,
         3},
        {"lone flag byte", PackedStream().literal(0).cut_to(1), 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Summed summed = summed_pass(c.input, c.capacity);
        EXPECT_EQ(summed.decoded.count, c.expected);
        // Computed from all of c.input whatever c.expected says, so the failing cases are held to
        // the same sums as the decoding ones.
        const Checksum want = sums_of_whole(c.input);
        EXPECT_EQ(summed.sums.byte_sum, want.byte_sum);
        EXPECT_EQ(summed.sums.rotating_sum, want.rotating_sum);
        EXPECT_TRUE(summed.decoded.guard_intact);
    }
}

TEST(UnpackSummed, DecodesWhatUnpackBodyDecodes) {
    std::vector<UnpackCase> cases = decoding_cases();
    const Bytes hotlap_image = testing::realistic_hotlap(testing::Release::v113).bytes();
    // The image is built separately from the one inside packed_hotlap(), so this case relies on
    // the builder giving the same bytes for the same release each time.
    cases.push_back({"packed image", packed_hotlap(), hotlap_image});
    for (const UnpackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // With room to spare, the bytes past the count stay as they were.
        const Summed summed = summed_pass(c.input, c.expected.size() + 100);
        const Decoded plain = decoding_pass(c.input, c.expected.size() + 100);
        ASSERT_EQ(summed.decoded.count, static_cast<std::int32_t>(c.expected.size()));
        EXPECT_TRUE(summed.decoded.output == plain.output);
        EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), summed.decoded.output.begin()));
        // The buffer was filled with kGuardByte before decoding. The 100 bytes after the count lie
        // within the capacity, so the guard zone would not notice a wide copy that spilled into
        // them; this check does.
        EXPECT_TRUE(std::all_of(summed.decoded.output.begin() + static_cast<std::ptrdiff_t>(c.expected.size()),
                                summed.decoded.output.end(), [](std::uint8_t b) { return b == kGuardByte; }));
    }
}

// The inputs are valid streams, so capacity is the only thing that can fail: the exact size must
// succeed and one byte less must give kUnpackNoRoom. The two short streams need 10 and 11 bytes,
// and both end at a point where the last item just fits.
TEST(UnpackSummed, NoRoomExactlyWhenTheCapacityIsBelowTheSize) {
    const Bytes inputs[] = {
        PackedStream().literals("abc").back_reference(3, 6).literal('X').bytes(),
        PackedStream().literal('z').back_reference(1, 10).bytes(),
        packed_hotlap(),
    };
    for (const Bytes& input : inputs) {
        const std::int32_t size = sizing_pass(input);
        // Also keeps size - 1 below from wrapping around after the cast to an unsigned type.
        ASSERT_GT(size, 0);
        SCOPED_TRACE(::testing::Message() << "size " << size);
        const Summed exact = summed_pass(input, static_cast<std::size_t>(size));
        EXPECT_EQ(exact.decoded.count, size);
        const Summed short_by_one = summed_pass(input, static_cast<std::size_t>(size) - 1);
        EXPECT_EQ(short_by_one.decoded.count, kUnpackNoRoom);
        EXPECT_TRUE(short_by_one.decoded.guard_intact);
        // unpack_body keeps its contract: a corrupt result, never kUnpackNoRoom.
        EXPECT_EQ(decoding_pass(input, static_cast<std::size_t>(size) - 1).count, kUnpackCorrupt);
    }
}

}  // namespace
}  // namespace pitwise
