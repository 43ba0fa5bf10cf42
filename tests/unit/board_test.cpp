// The organiser's board (include/pitwise/board.hpp): a file's entry from its
// facts, the ranking and its order of reasons, and what the forms make of
// names that are markup in them. The whole forms are kept beside the
// end-to-end tests (tests/e2e/expected/board/).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/text_encoding.hpp"
#include "board/board_texts.hpp"
#include "pitwise/board.hpp"
#include "pitwise/pitwise.hpp"
#include "support/gp3_builder.hpp"
#include "support/record_check.hpp"

namespace pitwise {
namespace {

using testing::BoardLap;
using testing::Bytes;
using testing::make_file;
using testing::Release;

constexpr std::uint8_t kF1 = 0x01, kF2 = 0x02, kF7 = 0x40;
constexpr std::int32_t kMonza = 13, kSpa = 12;

// ---- Entries made by hand, for the ranking -----------------------------------

ImageDigest digest_of(char image) {
    ImageDigest digest{};
    digest[0] = static_cast<std::uint8_t>(image);
    return digest;
}

// A hotlap the board may rank; its image is its own unless `image` names one.
BoardEntry lap(const std::string& file, const std::string& driver, std::uint32_t lap_ms, char image = 0) {
    BoardEntry entry;
    entry.file = file;
    entry.kind = EntryKind::hotlap;
    entry.image_digest = digest_of(image != 0 ? image : file.at(0));
    entry.reported = true;
    entry.track_index = kMonza;
    entry.release = 113;
    entry.driver = driver;
    entry.lap_ms = lap_ms;
    entry.aids_in_use = 0;
    return entry;
}

BoardEntry with_track(BoardEntry entry, std::int32_t track) {
    entry.track_index = track;
    return entry;
}
BoardEntry with_release(BoardEntry entry, std::int32_t release) {
    entry.release = release;
    return entry;
}
BoardEntry with_aids(BoardEntry entry, std::optional<std::uint8_t> aids) {
    entry.aids_in_use = aids;
    return entry;
}
BoardEntry with_kind(BoardEntry entry, EntryKind kind) {
    entry.kind = kind;
    return entry;
}

// Each file's place: "#2 +500" (position and gap) or the reason's code, with
// the file that counts instead, or the aids not allowed, in brackets.
std::map<std::string, std::string> places(const Board& board) {
    std::map<std::string, std::string> result;
    for (const TrackTable& track : board.tracks) {
        for (const RankedLap& lap : track.laps) {
            std::string place = "#";
            place += std::to_string(lap.position);
            place += " +";
            place += std::to_string(lap.gap_ms);
            result[board.entries.at(lap.entry).file] = place;
        }
    }
    for (const LeftOut& left : board.left_out) {
        std::string place(left_out_code(left.reason));
        if (left.reason == LeftOutReason::same_lap || left.reason == LeftOutReason::not_best) {
            place += joined({" (", board.entries.at(left.counted).file, ")"});
        }
        if (left.reason == LeftOutReason::aid_not_allowed) {
            place += joined({" (", aids_text(left.aids_not_allowed), ")"});
        }
        result[board.entries.at(left.entry).file] = place;
    }
    return result;
}

std::size_t places_taken(const Board& board) {
    std::size_t count = board.left_out.size();
    for (const TrackTable& track : board.tracks) count += track.laps.size();
    return count;
}

struct RankingCase {
    const char* what;
    std::vector<BoardEntry> entries;
    BoardRules rules;
    std::map<std::string, std::string> places;
};

BoardRules track_rule(std::int32_t track) {
    BoardRules rules;
    rules.track_index = track;
    return rules;
}
BoardRules release_rule(std::int32_t release) {
    BoardRules rules;
    rules.release = release;
    return rules;
}
BoardRules aids_rule(std::uint8_t allowed) {
    BoardRules rules;
    rules.allowed_aids = allowed;
    return rules;
}

TEST(BoardRanking, EachFileInItsOnePlace) {
    const BoardEntry unreadable = with_kind(lap("u", "", 1), EntryKind::unreadable);
    const std::vector<RankingCase> cases = {
        {"equal times of different drivers share a position",
         {lap("a", "Ann", 100000), lap("b", "Bob", 100500), lap("c", "Cy", 100500), lap("d", "Di", 101000)},
         {},
         {{"a", "#1 +0"}, {"b", "#2 +500"}, {"c", "#2 +500"}, {"d", "#4 +1000"}}},
        {"equal times at the top",
         {lap("a", "Ann", 100000), lap("b", "Bob", 100000), lap("c", "Cy", 100001)},
         {},
         {{"a", "#1 +0"}, {"b", "#1 +0"}, {"c", "#3 +1"}}},
        {"one driver twice: the faster lap counts",
         {lap("a", "Ann", 101000), lap("b", "Ann", 100000), lap("c", "Bob", 100500)},
         {},
         {{"a", "not_best (b)"}, {"b", "#1 +0"}, {"c", "#2 +500"}}},
        {"a driver's equal best times: the first named counts",
         {lap("a", "Ann", 100000), lap("b", "Ann", 100000)},
         {},
         {{"a", "#1 +0"}, {"b", "not_best (a)"}}},
        {"names as stored: case tells drivers apart",
         {lap("a", "Ann", 100000), lap("b", "ANN", 100200)},
         {},
         {{"a", "#1 +0"}, {"b", "#2 +200"}}},
        {"the same image twice: the first named counts",
         {lap("a", "Ann", 100000, 'x'), lap("b", "Ann", 100000, 'x'), lap("c", "Bob", 99000)},
         {},
         {{"a", "#2 +1000"}, {"b", "same_lap (a)"}, {"c", "#1 +0"}}},
        {"a copy of a file left out is ranked in its place",
         {with_kind(lap("a", "Ann", 100000, 'x'), EntryKind::checksum_mismatch), lap("b", "Ann", 100000, 'x')},
         {},
         {{"a", "checksum_mismatch"}, {"b", "#1 +0"}}},
        {"a copy of a slower lap is the same lap, not a driver's slower one",
         {lap("a", "Ann", 100000), lap("b", "Ann", 101000, 'x'), lap("c", "Ann", 101000, 'x')},
         {},
         {{"a", "#1 +0"}, {"b", "not_best (a)"}, {"c", "same_lap (b)"}}},
        {"each track its own ranking, a driver's best on each",
         {lap("a", "Ann", 100000), with_track(lap("b", "Ann", 90000), kSpa), with_track(lap("c", "Bob", 95000), kSpa)},
         {},
         {{"a", "#1 +0"}, {"b", "#1 +0"}, {"c", "#2 +5000"}}},
        {"the reasons a file has on its own",
         {unreadable, with_kind(lap("k", "Ann", 1), EntryKind::cut_short),
          with_kind(lap("m", "Ann", 1), EntryKind::checksum_mismatch), with_kind(lap("s", "Ann", 1), EntryKind::saved_game),
          with_kind(lap("n", "Ann", 1), EntryKind::no_lap_time)},
         {},
         {{"u", "cannot_be_read"}, {"k", "cut_short"}, {"m", "checksum_mismatch"}, {"s", "not_a_hotlap"},
          {"n", "no_lap_time"}}},
        {"only the track of the rule",
         {lap("a", "Ann", 100000), with_track(lap("b", "Bob", 90000), kSpa)},
         track_rule(kMonza),
         {{"a", "#1 +0"}, {"b", "another_track"}}},
        {"only the release of the rule",
         {lap("a", "Ann", 100000), with_release(lap("b", "Bob", 90000), 100)},
         release_rule(113),
         {{"a", "#1 +0"}, {"b", "another_release"}}},
        {"only the aids of the rule, by their state or the log",
         {with_aids(lap("a", "Ann", 100000), kF2), with_aids(lap("b", "Bob", 90000), kF1 | kF2),
          with_aids(lap("c", "Cy", 95000), kF7 | kF1)},
         aids_rule(kF2),
         {{"a", "#1 +0"}, {"b", "aid_not_allowed (F1)"}, {"c", "aid_not_allowed (F1 F7)"}}},
        {"no aids: aids that were not read count as in use",
         {lap("a", "Ann", 100000), with_aids(lap("b", "Bob", 90000), std::nullopt)},
         aids_rule(0),
         {{"a", "#1 +0"}, {"b", "aid_not_allowed (F1 F2 F3 F4 F5 F6 F7 F8)"}}},
        {"without rules every aid is allowed",
         {with_aids(lap("a", "Ann", 100000), 0xFF)},
         {},
         {{"a", "#1 +0"}}},
        {"the rules before the driver's best: a faster lap with a forbidden aid does not count",
         {with_aids(lap("a", "Ann", 90000), kF1), lap("b", "Ann", 100000)},
         aids_rule(0),
         {{"a", "aid_not_allowed (F1)"}, {"b", "#1 +0"}}},
        {"the rules in order: track, release, aids",
         {with_aids(with_release(with_track(lap("a", "Ann", 1), kSpa), 100), kF1),
          with_aids(with_release(lap("b", "Ann", 1), 100), kF1), with_aids(lap("c", "Ann", 1), kF1)},
         [] {
             BoardRules rules = track_rule(kMonza);
             rules.release = 113;
             rules.allowed_aids = 0;
             return rules;
         }(),
         {{"a", "another_track"}, {"b", "another_release"}, {"c", "aid_not_allowed (F1)"}}},
        {"a reason of its own before the rules",
         {with_kind(with_track(lap("a", "Ann", 1), kSpa), EntryKind::checksum_mismatch)},
         track_rule(kMonza),
         {{"a", "checksum_mismatch"}}},
        {"no file at all", {}, {}, {}},
    };
    for (const RankingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Board board = rank_board(c.entries, c.rules);
        EXPECT_EQ(places(board), c.places);
        EXPECT_EQ(places_taken(board), c.entries.size());
    }
}

TEST(BoardRanking, TablesByTrackAndLapsByTimeThenAsNamed) {
    const Board board = rank_board({with_track(lap("a", "Ann", 100500), 99), lap("b", "Bob", 100500),
                                    with_track(lap("c", "Cy", 80000), kSpa), lap("d", "Di", 100000),
                                    lap("e", "Eve", 100500), with_track(lap("f", "Flo", 1000), -1)},
                                   {});
    std::vector<std::pair<std::int32_t, std::vector<std::string>>> tables;
    for (const TrackTable& track : board.tracks) {
        std::vector<std::string> files;
        for (const RankedLap& lap : track.laps) files.push_back(board.entries.at(lap.entry).file);
        tables.emplace_back(track.track_index, files);
    }
    const std::vector<std::pair<std::int32_t, std::vector<std::string>>> expected = {
        {kSpa, {"c"}}, {kMonza, {"d", "b", "e"}}, {-1, {"f"}}, {99, {"a"}}};
    EXPECT_EQ(tables, expected);
}

// ---- Entries from files --------------------------------------------------------

BoardEntry entry_of(const Bytes& file, const std::string& name = "f.gp3") {
    RunContext context;
    return board_entry(read_facts(ByteView(file.data(), file.size()), {}, context), name);
}

Bytes hotlap_file(const BoardLap& lap) { return make_file(testing::kKindHotlap, testing::board_hotlap(lap).bytes()); }

TEST(BoardEntryFromFacts, AHotlapsLapDriverAndAids) {
    BoardLap wanted;
    wanted.driver = "Ann Aldo   ";  // blanks after the name as the game may store them
    wanted.track = kMonza;
    wanted.split1 = 30000;
    wanted.split2 = 62000;
    wanted.lap = 99123;
    wanted.aids_on = {2};
    wanted.aids_logged = {7};
    const BoardEntry entry = entry_of(hotlap_file(wanted));
    EXPECT_EQ(entry.kind, EntryKind::hotlap);
    EXPECT_EQ(entry.file, "f.gp3");
    EXPECT_TRUE(entry.reported);
    EXPECT_EQ(entry.track_index, kMonza);
    EXPECT_EQ(entry.release, 113);
    EXPECT_EQ(entry.driver, "Ann Aldo");
    EXPECT_EQ(entry.lap_ms, 99123u);
    ASSERT_TRUE(entry.splits);
    EXPECT_EQ(entry.splits->split1, 30000u);
    EXPECT_EQ(entry.splits->split2, 62000u);
    EXPECT_FALSE(entry.lap_from_fastest_lap);
    EXPECT_EQ(entry.aids_in_use, std::optional<std::uint8_t>(kF2 | kF7));  // on, and marked in the log
    EXPECT_TRUE(entry.image_digest);
}

TEST(BoardEntryFromFacts, TheSameImageHowEverItIsStored) {
    const testing::ImageBuilder image = testing::board_hotlap({});
    const BoardEntry packed = entry_of(make_file(testing::kKindHotlap, image.bytes(), true));
    const BoardEntry unpacked = entry_of(make_file(testing::kKindHotlap, image.bytes(), false));
    ASSERT_NE(make_file(testing::kKindHotlap, image.bytes(), true), make_file(testing::kKindHotlap, image.bytes(), false));
    EXPECT_EQ(packed.image_digest, unpacked.image_digest);
    BoardLap other;
    other.lap += 1;
    EXPECT_NE(entry_of(hotlap_file(other)).image_digest, packed.image_digest);
}

TEST(BoardEntryFromFacts, WhatAFileIsToTheBoard) {
    const Bytes hotlap = make_file(testing::kKindHotlap, testing::board_hotlap({}).bytes());
    testing::ImageBuilder cut = testing::board_hotlap({});
    cut.log_header(0x00100000, 0x00100000 + 7 * 100000);  // far more samples than the image holds
    testing::ImageBuilder no_time = testing::board_hotlap({});
    no_time.car(0, 6).lap_times_a(0, 0, 0xFFFFFFFF).fastest_lap_times(0, 0, 0xFFFFFFFF);
    testing::ImageBuilder zero = testing::board_hotlap({});
    zero.car(0, 6).lap_times_a(0, 0, 0);
    testing::ImageBuilder not_started = testing::board_hotlap({});
    not_started.session_started(0);
    const struct {
        const char* what;
        Bytes file;
        EntryKind kind;
        const char* message_start;
    } cases[] = {
        {"a hotlap", hotlap, EntryKind::hotlap, ""},
        {"an empty file", {}, EntryKind::unreadable, "nothing to report"},
        {"not GP3 data", testing::make_file_from_body(testing::kKindHotlap, {1, 2, 3}, testing::Trailer::correct, 0),
         EntryKind::unreadable, "not a gp3 data file"},
        {"cut short", make_file(testing::kKindHotlap, cut.bytes()), EntryKind::cut_short, ""},
        {"a wrong checksum", make_file(testing::kKindHotlap, testing::board_hotlap({}).bytes(), true,
                                       testing::Trailer::wrong),
         EntryKind::checksum_mismatch, ""},
        {"a saved game", make_file(testing::kKindChampionship, testing::realistic_saved_game(Release::v113).bytes()),
         EntryKind::saved_game, ""},
        {"no lap time", make_file(testing::kKindHotlap, no_time.bytes()), EntryKind::no_lap_time, ""},
        {"a lap of 0:00.000", make_file(testing::kKindHotlap, zero.bytes()), EntryKind::no_lap_time, ""},
        {"no car: the session has not started", make_file(testing::kKindHotlap, not_started.bytes()),
         EntryKind::no_lap_time, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BoardEntry entry = entry_of(c.file);
        EXPECT_EQ(entry.kind, c.kind);
        EXPECT_EQ(entry.message.rfind(c.message_start, 0), 0u) << entry.message;
        EXPECT_EQ(entry.message.empty(), c.kind != EntryKind::unreadable);
    }
}

TEST(BoardEntryFromFacts, ALapFromTheFastestLapIsMarked) {
    testing::ImageBuilder image = testing::board_hotlap({});
    image.car(0, 6).lap_times_a(0, 0, 0xFFFFFFFF).fastest_lap_times(31000, 69000, 104000);
    const BoardEntry entry = entry_of(make_file(testing::kKindHotlap, image.bytes()));
    EXPECT_EQ(entry.kind, EntryKind::hotlap);
    EXPECT_EQ(entry.lap_ms, 104000u);
    EXPECT_TRUE(entry.lap_from_fastest_lap);
    EXPECT_EQ(lap_text(entry), "1:44.000*");
}

TEST(BoardTracks, NamedAsTheToolPrintsThemInAnyCase) {
    const struct {
        std::string name;
        std::optional<std::int32_t> index;
    } cases[] = {
        {"Monza", kMonza},
        {"monza", kMonza},
        {"SPA-FRANCORCHAMPS", kSpa},
        {"Melbourne", 0},
        {"Suzuka", 15},
        {"N\xC3\xBC" "rburgring", 14},            // UTF-8
        {"N\xC3\x9C" "RBURGRING", 14},            // the capital folds too
        {"N\xFC" "rburgring", 14},                // ISO 8859-1, as a shell in that encoding passes it
        {"Nurburgring", std::nullopt},
        {"Monz", std::nullopt},
        {"Monza ", std::nullopt},
        {"???", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(track_named(c.name), c.index) << c.name;
}

TEST(BoardTexts, GapsAidsAndRules) {
    EXPECT_EQ(gap_text(0), "");
    EXPECT_EQ(gap_text(63), "+0.063");
    EXPECT_EQ(gap_text(9999), "+9.999");
    EXPECT_EQ(gap_text(12345), "+12.345");
    EXPECT_EQ(gap_text(61002), "+1:01.002");
    EXPECT_EQ(aids_text(std::nullopt), "");
    EXPECT_EQ(aids_text(0), "none");
    EXPECT_EQ(aids_text(0x81), "F1 F8");
    EXPECT_EQ(rules_text({}), "Rules: every aid allowed");
    BoardRules rules = track_rule(14);
    rules.release = 100;
    rules.allowed_aids = kF2 | 0x20;
    EXPECT_EQ(rules_text(rules), "Rules: track N\xC3\xBCrburgring; release 1.00; aids allowed: F2, F6");
    EXPECT_EQ(rules_text(aids_rule(0)), "Rules: aids allowed: none");
}

TEST(BoardTexts, ReasonsInWords) {
    BoardEntry unreadable = with_kind(lap("u", "", 1), EntryKind::unreadable);
    unreadable.message = "could not open file 'caf\xE9.gp3': No such file or directory";
    const Board board = rank_board(
        {lap("a", "Ann", 100000), lap("b", "Ann", 100000, 'a'), lap("c", "Ann", 100100), unreadable,
         with_aids(lap("d", "Di", 1), kF1), with_aids(lap("e", "Ed", 1), kF1 | kF7), with_track(lap("f", "Flo", 1), 14),
         with_release(lap("g", "Gil", 1), 100)},
        [] {
            BoardRules rules = track_rule(kMonza);
            rules.release = 113;
            rules.allowed_aids = 0;
            return rules;
        }());
    std::vector<std::string> texts;
    for (const LeftOut& left : board.left_out) texts.push_back(left_out_text(board, left));
    // Problems first, in the order of the reasons; the laps that are not a driver's best last.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "cannot be read: could not open file 'caf\xC3\xA9.gp3': No such file or directory",
                         "another track (N\xC3\xBCrburgring)",
                         "another release (1.00)",
                         "aid not allowed (F1 Auto Brake)",
                         "aids not allowed (F1 Auto Brake, F7 Throttle Help)",
                         "same lap as a",
                         "not this driver's best (a is)",
                     }));
}

// ---- Names in the forms --------------------------------------------------------

std::string written(const Board& board, BoardForm form) {
    StringSink sink;
    write_board(sink, board, form);
    return sink.take();
}

// A ranked lap and a file left out, their names markup in every form: a
// Markdown table cell, HTML, a spreadsheet formula, a line break.
Board board_of_markup_names() {
    return rank_board({lap("=1+2|<b>.gp3", "Zo\xEB |<i>&amp;\"'*_[x](y)`~#!$^", 100000),
                       with_kind(lap("a\nb\x7F.gp3", "", 1), EntryKind::saved_game)},
                      {});
}

TEST(BoardForms, MarkdownEscapesMarkupInNames) {
    const std::string markdown = written(board_of_markup_names(), BoardForm::markdown);
    EXPECT_NE(markdown.find("| 1 | Zo\xC3\xAB \\|\\<i\\>\\&amp;\"'\\*\\_\\[x\\](y)\\`\\~\\#\\!\\$\\^ | 1:40.000 |"),
              std::string::npos)
        << markdown;
    EXPECT_NE(markdown.find("| =1+2\\|\\<b\\>.gp3 |\n"), std::string::npos) << markdown;
    EXPECT_NE(markdown.find("| a?b?.gp3 |  | not a hotlap: a saved game |\n"), std::string::npos) << markdown;
}

TEST(BoardForms, HtmlEscapesEveryStoredText) {
    const std::string html = written(board_of_markup_names(), BoardForm::html);
    EXPECT_NE(html.find("<td>Zo\xC3\xAB |&lt;i&gt;&amp;amp;&quot;&#39;*_[x](y)`~#!$^</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("<td>=1+2|&lt;b&gt;.gp3</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("<td>a?b?.gp3</td>"), std::string::npos) << html;
    EXPECT_EQ(html.find("<i>"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_TRUE(is_valid_utf8(html));
}

TEST(BoardForms, CsvDefendsFormulasAndQuotes) {
    const std::string csv = written(board_of_markup_names(), BoardForm::csv);
    ASSERT_EQ(csv.rfind("\xEF\xBB\xBF" "file,track,position,driver,lap_time,lap_ms,gap_ms,", 0), 0u) << csv;
    EXPECT_NE(csv.find("\r\n'=1+2|<b>.gp3,Monza,1,\"Zo\xC3\xAB |<i>&amp;\"\"'*_[x](y)`~#!$^\",1:40.000,100000,0,"),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find("\r\n\"a\nb\x7F.gp3\",Monza,,"), std::string::npos) << csv;
    // Records end at a CRLF outside quotes; each is as wide as the header.
    std::vector<std::string> records;
    bool quoted = false;
    std::size_t start = 3;  // after the byte-order mark
    for (std::size_t i = start; i < csv.size(); ++i) {
        if (csv[i] == '"') quoted = !quoted;
        if (!quoted && csv.compare(i, 2, "\r\n") == 0) {
            records.push_back(csv.substr(start, i + 2 - start));
            start = i + 2;
        }
    }
    ASSERT_EQ(records.size(), 3u) << csv;
    for (const std::string& record : records) EXPECT_EQ(testing::csv_fields(record), 15u) << record;
}

TEST(BoardForms, JsonLinesHoldOneObjectPerFile) {
    const std::string json = written(board_of_markup_names(), BoardForm::json_lines);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < json.size();) {
        const std::size_t end = json.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(json.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 2u) << json;
    for (const std::string& line : lines) EXPECT_TRUE(testing::JsonShape::is_one_value(line)) << line;
    EXPECT_EQ(lines[0].rfind("{\"file\":\"=1+2|<b>.gp3\",\"track\":\"Monza\",\"position\":1,\"driver\":\"Zo\xC3\xAB "
                             "|<i>&amp;\\\"'*_[x](y)`~#!$^\",",
                             0),
              0u)
        << lines[0];
    EXPECT_NE(lines[1].find("\"file\":\"a\\nb\x7F.gp3\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("\"reason_code\":\"not_a_hotlap\",\"reason\":\"not a hotlap: a saved game\",\"entrant\":null}"),
              std::string::npos)
        << lines[1];
}

TEST(BoardForms, TextAlignsColumnsByCharacters) {
    const Board board = rank_board({lap("a.gp3", "J\xFCrgen", 100000), lap("bb.gp3", "Al", 100250)}, {});
    const std::string text = written(board, BoardForm::text);
    EXPECT_EQ(text,
              "Rules: every aid allowed\n\n"
              "Monza\n"
              "Pos  Driver  Lap time     Gap  Split 1  Split 2  Aids  Release  File\n"
              "  1  J\xC3\xBCrgen  1:40.000" + std::string(28, ' ') + "none  1.13     a.gp3\n"
              "  2  Al      1:40.250  +0.250" + std::string(20, ' ') + "none  1.13     bb.gp3\n"
              "Aids: F1 switched on in the file; F1+ used, as its controller log shows\n");
}

}  // namespace
}  // namespace pitwise
