// The console decisions and text conversions of the Windows program
// (cli/windows_console.hpp), checked on every system.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli/windows_console.hpp"

namespace pitwise::windows_console {
namespace {

// UTF-16 code units as numbers, for readable failure messages on every system.
std::vector<unsigned> units(const std::wstring& text) {
    // The width of wchar_t differs between systems, so units are compared by value as plain
    // numbers.
    std::vector<unsigned> result;
    for (const wchar_t c : text) result.push_back(static_cast<unsigned>(c));
    return result;
}

// One way of starting the program and the two answers expected for it. how_started also becomes
// part of the test's name, so it must be unique and hold only letters, digits and underscores.
struct DecisionCase {
    const char* how_started;
    ConsoleFacts facts;
    bool wide_output;
    bool wait_for_enter;
};

// The facts are, in order, whether output goes to the console, whether input comes from it, and
// how many processes share it. Wide output follows the first alone. Waiting for Enter needs all
// three: both flags true and a count of exactly 1, the program by itself. A count of 0 means the
// list could not be had, and then there is no waiting.
const DecisionCase kDecisionCases[] = {
    {"ExplorerDoubleClickOrDrop", {true, true, 1}, true, true},
    {"CommandPrompt", {true, true, 2}, true, false},
    {"BatchFileRunFromPowerShell", {true, true, 3}, true, false},
    {"ExplorerWithInputFromNul", {true, false, 1}, true, false},
    {"CommandPromptWithInputFromFile", {true, false, 2}, true, false},
    {"OwnConsoleOutputRedirected", {false, true, 1}, false, false},
    {"CommandPromptOutputToFile", {false, true, 2}, false, false},
    {"PipeOfAScript", {false, false, 2}, false, false},
    {"NoConsoleAtAll", {false, false, 0}, false, false},
    {"ProcessListUnavailable", {true, true, 0}, true, false},
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of DecisionCase.
// Without it a failure would show the struct as raw bytes.
void PrintTo(const DecisionCase& c, std::ostream* out) { *out << c.how_started; }

class ConsoleDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(ConsoleDecision, OutputPathAndWaitForEnter) {
    const DecisionCase& c = GetParam();
    EXPECT_EQ(writes_wide_to_console(c.facts), c.wide_output);
    EXPECT_EQ(keeps_window_open(c.facts), c.wait_for_enter);
}

INSTANTIATE_TEST_SUITE_P(Started, ConsoleDecision, ::testing::ValuesIn(kDecisionCases),
                         [](const ::testing::TestParamInfo<DecisionCase>& info) { return info.param.how_started; });

// Every ISO 8859-1 byte from 0x80 on, as the characters of the character set's
// chart, sixteen to a row: the C1 controls 0x80 to 0x9F, then from the
// no-break space (0xA0) and the soft hyphen (0xAD) to y with diaeresis.
const wchar_t* const kHighHalf[8] = {
    L"\u0080\u0081\u0082\u0083\u0084\u0085\u0086\u0087\u0088\u0089\u008A\u008B\u008C\u008D\u008E\u008F",
    L"\u0090\u0091\u0092\u0093\u0094\u0095\u0096\u0097\u0098\u0099\u009A\u009B\u009C\u009D\u009E\u009F",
    L"\u00A0¡¢£¤¥¦§¨©ª«¬\u00AD®¯",
    L"°±²³´µ¶·¸¹º»¼½¾¿",
    L"ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏ",
    L"ÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß",
    L"àáâãäåæçèéêëìíîï",
    L"ðñòóôõö÷øùúûüýþÿ",
};

TEST(Latin1ToUtf16, EveryByteFrom0x80To0xFF) {
    std::string all;
    std::wstring expected_all;
    for (int row = 0; row < 8; ++row) {
        const std::wstring expected_row = kHighHalf[row];
        // Guards the table itself: were the source read in another encoding, a letter could turn
        // into two characters, and the comparisons below would be off by a column.
        ASSERT_EQ(expected_row.size(), 16u) << "row " << row;
        for (int column = 0; column < 16; ++column) {
            // Row 2, column 13 gives 0x80 + 32 + 13 = 0xAD, the soft hyphen.
            const char byte = static_cast<char>(0x80 + row * 16 + column);
            EXPECT_EQ(units(latin1_to_utf16(std::string(1, byte))), units(expected_row.substr(column, 1)))
                << "byte 0x" << std::hex << (0x80 + row * 16 + column);
            all.push_back(byte);
        }
        expected_all += expected_row;
    }
    // The same bytes once more in a single call, so that a result depending on neighbouring bytes
    // would show.
    EXPECT_EQ(units(latin1_to_utf16(all)), units(expected_all));
}

TEST(Latin1ToUtf16, AsciiStaysAndStoredTrackNameReads) {
    EXPECT_EQ(units(latin1_to_utf16("N\xFCrburgring 0x7F\x7F")), units(L"Nürburgring 0x7F\x7F"));
    // The length is given because a string built from the bare literal would end at the zero byte,
    // which the conversion has to carry through.
    EXPECT_EQ(latin1_to_utf16(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
}

struct Utf8Case {
    const char* what;
    std::string utf8;
    std::wstring utf16;
};

// In the malformed rows each byte that belongs to no valid sequence gives its own U+FFFD, so a
// character cut short after two bytes gives two. For the surrogate pair, U+1F3C1 less 0x10000 is
// 0xF3C1; its upper ten bits, 0x3C, give D83C, and its lower ten, 0x3C1, give DFC1. The "d" is
// written \x64 because a plain d would be taken into the escape before it.
const Utf8Case kUtf8Cases[] = {
    {"Ascii", "pitwise *.gp3\r\n", L"pitwise *.gp3\r\n"},
    {"TwoByteSequences", "\xC5\x81\xC3\xB3\x64\xC5\xBA", L"Łódź"},
    {"Cyrillic", "\xD0\xA2\xD1\x80\xD0\xB0\xD1\x81\xD1\x81\xD0\xB0", L"Трасса"},
    {"ThreeByteSequences", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", L"日本語"},
    {"FourByteSequenceIsASurrogatePair", "\xF0\x9F\x8F\x81!", L"\xD83C\xDFC1!"},
    {"HighestCodePoint", "\xF4\x8F\xBF\xBF", L"\xDBFF\xDFFF"},
    {"StrayContinuationByte", "a\x80z", L"a\xFFFDz"},
    {"OverlongSlash", "\xC0\xAF", L"\xFFFD\xFFFD"},
    {"OverlongThreeBytes", "\xE0\x80\xAF", L"\xFFFD\xFFFD\xFFFD"},
    {"EncodedSurrogate", "\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},
    {"PastTheLastCodePoint", "\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},
    {"CutShortAtTheEnd", "ok\xE6\x97", L"ok\xFFFD\xFFFD"},
    {"CutShortBeforeAscii", "\xE6\x97z", L"\xFFFD\xFFFDz"},
    {"NoSuchLeadByte", "\xF8\xFF", L"\xFFFD\xFFFD"},
};

class Utf8ToUtf16 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16, Converts) {
    EXPECT_EQ(units(utf8_to_utf16(GetParam().utf8)), units(GetParam().utf16));
}

INSTANTIATE_TEST_SUITE_P(Text, Utf8ToUtf16, ::testing::ValuesIn(kUtf8Cases),
                         [](const ::testing::TestParamInfo<Utf8Case>& info) { return info.param.what; });

// The result is how many bytes can be converted now. "x\xE6\x97" gives 1: the lead byte asks for
// three bytes and two are there, so the text is held back from the lead on. Bytes that no later
// input could complete are counted, since waiting would not help them.
TEST(CompleteUtf8Length, StopsBeforeASequenceStillToCome) {
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"", 0},
        {"abc", 3},
        {"ab\xC5", 2},                  // lead of two
        {"ab\xC5\x81", 4},              // complete
        {"\xE6", 0},                    // lead of three, alone
        {"x\xE6\x97", 1},               // lead of three, one byte short
        {"x\xE6\x97\xA5", 4},           // complete
        {"x\xF0\x9F\x8F", 1},           // lead of four, one byte short
        {"\xF0\x9F\x8F\x81", 4},        // complete
        {"a\x80\x80\x80", 4},           // continuation bytes with no lead: nothing to wait for
        {"a\xFF", 2},                   // no sequence starts with 0xFF
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(complete_utf8_length(cases[i].first), cases[i].second) << "case " << i;
    }
}

// A lone surrogate becomes one question mark, so the text keeps its length in units. In the last
// case the high surrogate at the front must not be paired with the high one after it, which
// belongs to DFC1.
TEST(ReplaceUnpairedSurrogates, KeepsPairsAndReplacesTheRest) {
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"lap.gp3", L"lap.gp3"},
        {L"\xD83C\xDFC1.gp3", L"\xD83C\xDFC1.gp3"},        // a pair
        {L"\xD800.gp3", L"?.gp3"},                          // high alone
        {L"a\xDC00", L"a?"},                                // low alone
        {L"\xDC00\xD800", L"??"},                           // the wrong order
        {L"\xD800\xD83C\xDFC1\xD800", L"?\xD83C\xDFC1?"},   // a pair between two lone ones
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(units(replace_unpaired_surrogates(text)), units(expected));
}

// The pieces a writer hands on, as UTF-16.
struct Pieces {
    std::vector<std::wstring> written;
    // Set to false, this plays a console that refuses the write; the piece is recorded all the
    // same, so tests can count the attempts.
    bool accept = true;
    bool operator()(std::wstring_view piece) {
        // Copied into a string of its own, so the record does not depend on how long the viewed
        // text lives.
        written.emplace_back(piece);
        return accept;
    }
    std::wstring joined() const {
        std::wstring all;
        for (const std::wstring& piece : written) all += piece;
        return all;
    }
};

TEST(WideConsoleWriter, WritesAtLineEndsAndKeepsTheRest) {
    Pieces pieces;
    WideConsoleWriter writer(pieces);
    EXPECT_TRUE(writer.put("Pitwise\n\n*** Tr"));
    // Everything up to the last line end goes out as one piece, although the text holds two line
    // ends.
    ASSERT_EQ(pieces.written.size(), 1u);
    EXPECT_EQ(units(pieces.written[0]), units(L"Pitwise\n\n"));
    // The six bytes of "*** Tr".
    EXPECT_EQ(writer.waiting(), 6u);
    EXPECT_TRUE(writer.put("ack"));
    EXPECT_EQ(pieces.written.size(), 1u);  // no line end, buffer not full: nothing yet
    EXPECT_TRUE(writer.flush());
    ASSERT_EQ(pieces.written.size(), 2u);
    EXPECT_EQ(units(pieces.written[1]), units(L"*** Track"));
    EXPECT_EQ(writer.waiting(), 0u);
}

TEST(WideConsoleWriter, FlushKeepsACharacterWhoseBytesAreStillToCome) {
    Pieces pieces;
    WideConsoleWriter writer(pieces);
    writer.put("ab\xE6\x97");
    writer.flush();
    ASSERT_EQ(pieces.written.size(), 1u);
    EXPECT_EQ(units(pieces.written[0]), units(L"ab"));
    // The two bytes of the unfinished character outlast the flush; the next put brings the third,
    // \xA5, and the line end sends the whole character.
    EXPECT_EQ(writer.waiting(), 2u);
    writer.put("\xA5\n");
    ASSERT_EQ(pieces.written.size(), 2u);
    EXPECT_EQ(units(pieces.written[1]), units(L"日\n"));
}

TEST(WideConsoleWriter, FinishWritesACutShortCharacterAsReplacement) {
    Pieces pieces;
    WideConsoleWriter writer(pieces);
    writer.put("end\xE6\x97");
    // No more input can come after finish, so the held bytes are written as replacements instead
    // of being kept as flush keeps them.
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(units(pieces.joined()), units(L"end\xFFFD\xFFFD"));
    EXPECT_EQ(writer.waiting(), 0u);
}

// Text of one- to four-byte characters, fed in two parts cut at every byte,
// through a small buffer: every piece is whole characters of at most the
// buffer's size, and together they are the text.
TEST(WideConsoleWriter, NeverSplitsACharacterWhereverTheInputIsCut) {
    const std::string text = "\xE6\x97\xA5\xF0\x9F\x8F\x81 \xC5\x81\xC3\xB3\x64\xC5\xBA\xE8\xAA\x9E\xD0\xA2.gp3\n\xF0\x9F\x8F\x81";
    const std::wstring expected = utf8_to_utf16(text);
    // The expected text comes from the converter, so it must first be shown free of replacements;
    // otherwise the search for them in the pieces would prove nothing.
    ASSERT_EQ(expected.find(L'\xFFFD'), std::wstring::npos);
    // Room for the longest character of four bytes, but not for two characters of three, so writes
    // fall between characters all through the text.
    constexpr std::size_t kCapacity = 5;
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        Pieces pieces;
        WideConsoleWriter writer(pieces, kCapacity);
        writer.put(text.substr(0, cut));
        // Flushing at the cut forces out whatever is whole. With the cut at byte 1 only \xE6 is
        // there, and no piece may be written, not even an empty one.
        writer.flush();
        writer.put(text.substr(cut));
        writer.finish();
        EXPECT_EQ(units(pieces.joined()), units(expected)) << "cut at byte " << cut;
        for (const std::wstring& piece : pieces.written) {
            EXPECT_EQ(piece.find(L'\xFFFD'), std::wstring::npos) << "a split character, cut at byte " << cut;
            // A character never takes more UTF-16 units than UTF-8 bytes, so a limit in bytes
            // holds for the units as well.
            EXPECT_LE(piece.size(), kCapacity) << "cut at byte " << cut;
            EXPECT_FALSE(piece.empty()) << "cut at byte " << cut;
        }
    }
}

TEST(WideConsoleWriter, WritesWhenTheBufferFillsWithoutALineEnd) {
    Pieces pieces;
    WideConsoleWriter writer(pieces, 8);
    writer.put("1234567");
    EXPECT_TRUE(pieces.written.empty());
    // Nine bytes do not fit into eight, so something must be written here. How much is left open;
    // the test asks only that no more than eight bytes wait.
    writer.put("89");
    ASSERT_FALSE(pieces.written.empty());
    EXPECT_LE(writer.waiting(), 8u);
    writer.finish();
    EXPECT_EQ(units(pieces.joined()), units(L"123456789"));
}

TEST(WideConsoleWriter, ReportsAFailedWrite) {
    Pieces pieces;
    pieces.accept = false;
    WideConsoleWriter writer(pieces);
    // True although the console refuses everything: without a line end nothing is written, so
    // nothing can fail yet.
    EXPECT_TRUE(writer.put("no line end yet"));
    EXPECT_FALSE(writer.put(" and now one\n"));
    EXPECT_EQ(pieces.written.size(), 1u);
    EXPECT_TRUE(writer.put("more"));  // kept, not written yet
    // An earlier failure does not stop later attempts: the flush hands on a second piece and
    // reports that refusal too.
    EXPECT_FALSE(writer.flush());
    EXPECT_EQ(pieces.written.size(), 2u);
}

}  // namespace
}  // namespace pitwise::windows_console
