// The UTF-8 decoder and the conversions built on it (base/text_encoding.hpp).
#include "base/text_encoding.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace pitwise {
namespace {

// The bytes as hexadecimal, for readable failure messages.
std::string hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (!out.empty()) out.push_back(' ');
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    return out;
}

struct DecodeCase {
    const char* what;
    std::string bytes;
    char32_t code_point;  // when well-formed
    std::size_t length;   // 0: not well-formed
};

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.what << " (" << hex(c.bytes) << ")"; }

const DecodeCase kDecodeCases[] = {
    {"Nothing", "", 0, 0},
    {"Nul", std::string(1, '\0'), 0, 1},
    {"Ascii", "A", 0x41, 1},
    {"LastOfOneByte", "\x7F", 0x7F, 1},
    {"OnlyTheFirstCharacterIsRead", "\xC3\xBCz", 0xFC, 2},
    // The shortest form only: each length's lowest value, and the value
    // below it written one byte longer.
    {"OverlongNul", std::string("\xC0\x80", 2), 0, 0},
    {"OverlongLastOfOneByte", "\xC1\xBF", 0, 0},
    {"FirstOfTwoBytes", "\xC2\x80", 0x80, 2},
    {"LastOfTwoBytes", "\xDF\xBF", 0x7FF, 2},
    {"OverlongLastOfTwoBytes", "\xE0\x9F\xBF", 0, 0},
    {"OverlongSlashInThreeBytes", "\xE0\x80\xAF", 0, 0},
    {"FirstOfThreeBytes", "\xE0\xA0\x80", 0x800, 3},
    {"OverlongLastOfThreeBytes", "\xF0\x8F\xBF\xBF", 0, 0},
    {"FirstOfFourBytes", "\xF0\x90\x80\x80", 0x10000, 4},
    // Surrogates are no characters: ED A0 80 to ED BF BF, either side valid.
    {"LastBeforeTheSurrogates", "\xED\x9F\xBF", 0xD7FF, 3},
    {"FirstHighSurrogate", "\xED\xA0\x80", 0, 0},
    {"LastHighSurrogate", "\xED\xAF\xBF", 0, 0},
    {"FirstLowSurrogate", "\xED\xB0\x80", 0, 0},
    {"LastLowSurrogate", "\xED\xBF\xBF", 0, 0},
    {"FirstAfterTheSurrogates", "\xEE\x80\x80", 0xE000, 3},
    {"SurrogatePairWrittenAsTwoSequences", "\xED\xA0\xBD\xED\xB2\xA9", 0, 0},
    {"LastOfThreeBytes", "\xEF\xBF\xBF", 0xFFFF, 3},
    // Nothing above U+10FFFF.
    {"HighestCodePoint", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
    {"OnePastTheHighest", "\xF4\x90\x80\x80", 0, 0},
    {"HighestOfFourBytesForm", "\xF7\xBF\xBF\xBF", 0, 0},
    {"FiveByteForm", "\xF8\x88\x80\x80\x80", 0, 0},
    {"SixByteForm", "\xFC\x84\x80\x80\x80\x80", 0, 0},
    {"ByteFE", "\xFE", 0, 0},
    {"ByteFF", "\xFF", 0, 0},
    // Continuation bytes: none alone, all where a lead asks for them.
    {"StrayContinuationByte", "\x80", 0, 0},
    {"LastContinuationByte", "\xBF", 0, 0},
    {"CutShortAtTheEnd", "\xE6\x97", 0, 0},
    {"FourByteLeadAlone", "\xF0", 0, 0},
    {"CutShortBeforeAscii", "\xE6\x97z", 0, 0},
    {"CutShortBeforeALead", "\xC3\xC3\xBC", 0, 0},
    {"ThreeBytes", "\xE6\x97\xA5", 0x65E5, 3},
    {"FourBytes", "\xF0\x9F\x8F\x81", 0x1F3C1, 4},
};

class DecodeUtf8 : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUtf8, ReadsTheFirstCharacter) {
    const DecodeCase& c = GetParam();
    const Utf8Char got = decode_utf8(c.bytes);
    EXPECT_EQ(got.length, c.length);
    if (c.length != 0) {
        EXPECT_EQ(static_cast<unsigned long>(got.code_point), static_cast<unsigned long>(c.code_point));
    }
    // As a whole: valid when that one character is all of it, not when none starts it.
    if (c.length == c.bytes.size()) {
        EXPECT_TRUE(is_valid_utf8(c.bytes));
    } else if (c.length == 0) {
        EXPECT_FALSE(is_valid_utf8(c.bytes));
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, DecodeUtf8, ::testing::ValuesIn(kDecodeCases),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.what; });

// A sequence cut short by the end of the view is cut short, whatever bytes
// lie beyond it in memory.
TEST(DecodeUtf8, ReadsNothingPastTheEndOfTheView) {
    const std::string_view whole = "\xE6\x97\xA5";
    EXPECT_EQ(decode_utf8(whole.substr(0, 2)).length, 0u);
    EXPECT_EQ(decode_utf8(whole.substr(0, 1)).length, 0u);
    EXPECT_EQ(decode_utf8(whole).length, 3u);
}

// `code` in `length` bytes of UTF-8's form, also where a shorter form exists.
std::string encode(char32_t code, std::size_t length) {
    if (length == 1) return std::string(1, static_cast<char>(code));
    std::string out(length, '\0');
    for (std::size_t k = length - 1; k > 0; --k, code >>= 6) out[k] = static_cast<char>(0x80 | (code & 0x3F));
    out[0] = static_cast<char>((0xFF00u >> length) | code);  // the lead: `length` ones, a zero, the value
    return out;
}

// Every value up to U+10FFFF and a little past it, in every length whose
// form can hold it: only the shortest form of a value outside the
// surrogates and not past U+10FFFF is read, and then as that value.
TEST(DecodeUtf8, EveryCodePointInEveryLength) {
    const std::size_t kBits[] = {0, 7, 11, 16, 21};
    int mistakes = 0;
    for (char32_t code = 0; code < 0x110100 && mistakes < 10; ++code) {
        for (std::size_t length = 1; length <= 4; ++length) {
            if (code >> kBits[length] != 0) continue;
            const std::string bytes = encode(code, length);
            const bool shortest = length == 1 || code >> kBits[length - 1] != 0;
            const bool scalar = code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
            const Utf8Char got = decode_utf8(bytes);
            const bool right = shortest && scalar ? got.length == length && got.code_point == code : got.length == 0;
            if (!right) {
                ++mistakes;
                ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned long>(code) << " as " << hex(bytes)
                              << ": length " << got.length;
            }
        }
    }
}

struct NameCase {
    const char* what;
    std::string bytes;
    std::string utf8;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.what << " (" << hex(c.bytes) << ")"; }

const NameCase kNameCases[] = {
    {"Ascii", "lap.gp3", "lap.gp3"},
    {"Utf8StaysAsItIs", "Gr\xC3\xBC\xC3\x9F" "e.gp3", "Gr\xC3\xBC\xC3\x9F" "e.gp3"},
    {"FourByteCharacterStays", "\xF0\x9F\x8F\x81.gp3", "\xF0\x9F\x8F\x81.gp3"},
    {"Latin1Name", "M\xFCller.gp3", "M\xC3\xBCller.gp3"},
    {"Latin1Alone", "\xFC.gp3", "\xC3\xBC.gp3"},
    {"Utf8BesideAStrayByte", "Gr\xC3\xBC\xC3\x9F" "e-\xFF.gp3", "Gr\xC3\xBC\xC3\x9F" "e-\xC3\xBF.gp3"},
    {"StrayByteBeforeUtf8", "\xFF\xC3\xBC", "\xC3\xBF\xC3\xBC"},
    {"StrayContinuationBytes", "a\x80\xBF" "b", "a\xC2\x80\xC2\xBF" "b"},
    {"LeadCutShortByALead", "\xE6\xC3\xBC", "\xC3\xA6\xC3\xBC"},
    {"CutShortAtTheEnd", "ok\xE6\x97", "ok\xC3\xA6\xC2\x97"},
    {"OverlongSlash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
    {"EncodedSurrogate", "\xED\xA0\x80.gp3", "\xC3\xAD\xC2\xA0\xC2\x80.gp3"},
    {"PastTheHighestCodePoint", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
    {"Empty", "", ""},
};

class Utf8OrLatin1 : public ::testing::TestWithParam<NameCase> {};

TEST_P(Utf8OrLatin1, KeepsUtf8AndReadsStrayBytesAsLatin1) {
    const std::string got = utf8_or_latin1(GetParam().bytes);
    EXPECT_EQ(hex(got), hex(GetParam().utf8));
    EXPECT_TRUE(is_valid_utf8(got));
}

INSTANTIATE_TEST_SUITE_P(Names, Utf8OrLatin1, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.what; });

}  // namespace
}  // namespace pitwise
