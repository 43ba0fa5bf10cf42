// Fuzz target of the whole path from a file's bytes to its text, through the
// public header.
//
// The input is a whole GP3 data file. It goes through read_facts and, written
// to an in-memory stream, through read_facts_from_stream: both texts (the
// report, and the internal-error lines when the report stopped there) must be
// equal, which shows that the two entries share every step after the file
// I/O. One RunContext is kept across inputs, as the tool keeps one across
// files, and a fresh context must give the same text, so that nothing left in
// the buffers by an earlier file shows through. verdict_before_body, when it
// gives a verdict from the header and the size alone, must give the one
// read_facts gives. Whatever the file holds, its JSON Lines record is one
// line of valid JSON in valid UTF-8, and its CSV row has the header's width.
//
// The field of a saved game (none for a hotlap) holds each of the 22 car
// records once; a race position is 1 to 22 and held by one car, the placed
// cars come first in order of position; what could not be placed is marked.
// AddressSanitizer, under which the fuzzer runs, shows that no read of it
// leaves the image.
//
// The release option: header bytes 5..31 are not interpreted by the format
// (only the checksum covers them), so the harness takes byte 5 to choose what
// "-z" would give: the low two bits 0 detect the release, 1 force 100,
// 2 force 113, 3 force the signed 32-bit value in bytes 6..9.
//
// The board: the entries of the last eight inputs are kept in a ring and
// ranked each time, with rules and a file name taken from the header too
// (byte 10: the aids allowed; byte 11: which rules apply, and the track;
// bytes 12..19: the name, any bytes, before ".gp3"). Whatever the files hold,
// every entry lands in exactly one place, the places agree with the laps
// (positions, gaps, the file that counts instead), and every form is written
// in valid UTF-8, the CSV and JSON Lines with one record per file.
// The organiser's week: the whole input is read as an entrants file and
// bytes 20..31 as a --require rule; what reads as one joins the rules
// (byte 11's top bit: an entrants list of the name's first folder and of
// the driver's name when the input reads as none; byte 10's low bit: the
// entrant by first folder), so entrants and rules are fed too and every file
// still lands exactly once.
//
// The season: the same entries cut into up to three rounds (bytes 20 and 21,
// the rule's first: where the cuts fall; byte 22: one track a round, the
// drop, the fastest split), ranked with the same rules, entrants too. Every file of every round lands in
// exactly one place of its round, a lap of another round's image is left
// out only after the round that holds it, the standings add up, and every
// form is written in valid UTF-8, the CSV and JSON Lines a record per entrant.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/text_encoding.hpp"
#include "fuzz_check.hpp"
#include "pitwise/board.hpp"
#include "pitwise/season.hpp"
#include "pitwise/pitwise.hpp"
#include "support/record_check.hpp"

namespace {

using pitwise::fuzz::require;

constexpr std::size_t kVersionSelectorAt = 5;
constexpr std::size_t kForcedValueAt = 6;
constexpr unsigned kSelectorMask = 3;
enum Selector : unsigned { kDetect = 0, kForce100 = 1, kForce113 = 2, kForceValue = 3 };
constexpr std::size_t kHeaderSize = 32;
constexpr const char* kName = "fuzz.gp3";

std::int32_t forced_release_for(pitwise::ByteView file) {
    switch (file.u8(kVersionSelectorAt) & kSelectorMask) {
        case kForce100:
            return 100;
        case kForce113:
            return 113;
        case kForceValue:
            return file.i32(kForcedValueAt);
        default:
            return 0;
    }
}

// What the tool prints for the file after its header line.
std::string text_of(const pitwise::FileFacts& facts) {
    pitwise::StringSink sink;
    pitwise::write_text_report(facts, kName, sink, {});
    require(!sink.failed(), "a string sink never fails");
    return sink.take();
}

pitwise::FileFacts read_from_stream(const std::uint8_t* data, std::size_t size, const pitwise::ReadOptions& options,
                                    pitwise::RunContext& context) {
    // A buffer of its own: fmemopen takes a writable one, and never one of no bytes.
    std::vector<std::uint8_t> buffer(data, data + size);
    buffer.reserve(1);
    std::FILE* stream = fmemopen(buffer.data(), size, "r");
    require(stream != nullptr, "an in-memory stream opens");
    pitwise::FileFacts facts = pitwise::read_facts_from_stream(stream, options, context);
    std::fclose(stream);
    return facts;
}

bool same_verdict(const pitwise::FileFacts& a, const pitwise::FileFacts& b) {
    const bool same_refusal = (a.refusal() == nullptr) == (b.refusal() == nullptr) &&
                              (a.refusal() == nullptr || (a.refusal()->kind == b.refusal()->kind &&
                                                          a.refusal()->error_number == b.refusal()->error_number &&
                                                          a.refusal()->reason == b.refusal()->reason));
    return a.outcome.index() == b.outcome.index() && same_refusal && a.checksum_mismatch == b.checksum_mismatch &&
           a.image_digest == b.image_digest;
}

void check_records(const pitwise::FileFacts& facts) {
    pitwise::StringSink json;
    pitwise::write_json_record(json, kName, facts);
    const std::string_view line = json.text();
    require(!line.empty() && line.back() == '\n', "a JSON record ends its line");
    require(line.find('\n') == line.size() - 1 && line.find('\r') == std::string_view::npos,
            "a JSON record is one line");
    require(pitwise::is_valid_utf8(line), "a JSON record is UTF-8");
    require(pitwise::testing::JsonShape::is_one_value(line.substr(0, line.size() - 1)), "a JSON record is valid JSON");

    pitwise::StringSink header;
    pitwise::write_csv_header(header);
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const std::string_view header_row = std::string_view(header.text()).substr(kByteOrderMark.size());
    pitwise::StringSink row;
    pitwise::write_csv_row(row, kName, facts);
    require(pitwise::is_valid_utf8(row.text()), "a CSV row is UTF-8");
    const std::size_t width = pitwise::testing::csv_fields(row.text());
    require(width != 0 && width == pitwise::testing::csv_fields(header_row), "a CSV row has the header's width");
}

constexpr std::size_t kAidsAllowedAt = 10;
constexpr std::size_t kBoardRulesAt = 11;
constexpr std::size_t kBoardNameAt = 12;
constexpr std::size_t kBoardNameLength = 8;
constexpr std::size_t kBoardRing = 8;

constexpr std::size_t kRequireAt = 20;
constexpr std::size_t kRequireLength = 12;

pitwise::BoardRules board_rules_for(pitwise::ByteView file, const pitwise::FileFacts& facts, const std::string& name) {
    const std::uint8_t which = file.u8(kBoardRulesAt);
    pitwise::BoardRules rules;
    if (which & 0x01) rules.track_index = which >> 4;
    if (which & 0x02) rules.release = (which & 0x04) ? 113 : 100;
    if (which & 0x08) rules.allowed_aids = file.u8(kAidsAllowedAt);
    if (file.u8(kAidsAllowedAt) & 0x01) rules.entrant_by = pitwise::EntrantBy::folder;
    std::string rule;
    for (std::size_t i = 0; i < kRequireLength; ++i) rule.push_back(static_cast<char>(file.u8(kRequireAt + i)));
    const pitwise::RequirementRead read = pitwise::read_requirement(rule.substr(0, rule.find('\0')));
    require(read.requirement.has_value() != !read.error.empty(), "a rule reads as a rule or as its fault");
    if (read.requirement) rules.requirements.push_back(*read.requirement);
    pitwise::EntrantsList list = pitwise::read_entrants(
        std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
    if (list.error.empty()) {
        rules.entrants = std::move(list.entrants);
    } else if (which & 0x80) {
        const pitwise::BoardEntry entry = pitwise::board_entry(facts, name);
        const std::string folder = pitwise::first_folder(entry);
        const std::string driver = pitwise::latin1_to_utf8(entry.driver.value_or(""));
        const std::string csv = "entrant,driver,folder\nby folder,,\"" + folder + "\"\nby name,\"" + driver + "\",\n";
        list = pitwise::read_entrants(csv);
        if (list.error.empty()) rules.entrants = std::move(list.entrants);
    }
    return rules;
}

std::string board_name_for(pitwise::ByteView file) {
    std::string name;
    for (std::size_t i = 0; i < kBoardNameLength; ++i) name.push_back(static_cast<char>(file.u8(kBoardNameAt + i)));
    return name + ".gp3";
}

// The records of a CSV text after its header row: each ends at a CRLF outside quotes.
std::vector<std::string_view> csv_records(std::string_view csv) {
    std::vector<std::string_view> records;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        if (csv[i] == '"') quoted = !quoted;
        if (!quoted && csv.substr(i, 2) == "\r\n") {
            records.push_back(csv.substr(start, i + 2 - start));
            start = i + 2;
        }
    }
    require(start == csv.size(), "the board's CSV ends with a whole record");
    return records;
}

std::string board_form(const pitwise::Board& board, pitwise::BoardForm form) {
    pitwise::StringSink sink;
    pitwise::write_board(sink, board, form);
    require(!sink.failed() && pitwise::is_valid_utf8(sink.text()), "every form of the board is UTF-8");
    return sink.take();
}

void check_board_places(const pitwise::Board& board) {
    const std::vector<pitwise::BoardEntry>& entries = board.entries;
    std::vector<int> places(entries.size(), 0);
    for (const pitwise::TrackTable& track : board.tracks) {
        require(!track.laps.empty(), "a track's table holds a lap");
        const std::uint32_t leader = *entries.at(track.laps.front().entry).lap_ms;
        for (std::size_t k = 0; k < track.laps.size(); ++k) {
            const pitwise::RankedLap& lap = track.laps[k];
            const pitwise::BoardEntry& entry = entries.at(lap.entry);
            ++places.at(lap.entry);
            require(entry.kind == pitwise::EntryKind::hotlap && entry.track_index == track.track_index,
                    "a ranked lap is a hotlap of its table's track");
            require(lap.gap_ms == *entry.lap_ms - leader, "the gap is to the leader");
            const bool tied = k > 0 && *entry.lap_ms == *entries.at(track.laps[k - 1].entry).lap_ms;
            require(lap.position == (tied ? track.laps[k - 1].position : k + 1), "a position is 1 + the faster laps");
        }
    }
    for (std::size_t k = 0; k < board.left_out.size(); ++k) {
        const pitwise::LeftOut& left = board.left_out[k];
        require(k == 0 || board.left_out[k - 1].reason <= left.reason, "the files left out are in the order of reasons");
        ++places.at(left.entry);
        if (left.reason != pitwise::LeftOutReason::same_lap && left.reason != pitwise::LeftOutReason::not_best) continue;
        const pitwise::BoardEntry& entry = entries.at(left.entry);
        const pitwise::BoardEntry& counted = entries.at(left.counted);
        require(left.counted != left.entry, "a file does not count instead of itself");
        if (left.reason == pitwise::LeftOutReason::same_lap) {
            require(counted.image_digest == entry.image_digest && left.counted < left.entry,
                    "the same lap is an earlier file's image");
        } else {
            require(counted.entrant == entry.entrant && counted.track_index == entry.track_index &&
                        *counted.lap_ms <= *entry.lap_ms && left.equal_lap == (*counted.lap_ms == *entry.lap_ms),
                    "an entrant's best is theirs, on the track, no slower");
        }
    }
    require(std::all_of(places.begin(), places.end(), [](int n) { return n == 1; }),
            "every file is in exactly one place on the board");
}

// The last inputs' entries, as the tool keeps them through a batch.
struct BoardRing {
    std::array<std::optional<pitwise::BoardEntry>, kBoardRing> entries;
    std::size_t next = 0;
};

// Returns the rules the board was ranked by, for the season.
pitwise::BoardRules check_board(BoardRing& ring, const pitwise::FileFacts& facts, pitwise::ByteView file) {
    const std::string name = board_name_for(file);
    pitwise::BoardRules rules = board_rules_for(file, facts, name);
    ring.entries[ring.next++ % kBoardRing] = pitwise::board_entry(facts, name, rules);
    std::vector<pitwise::BoardEntry> entries;
    for (const auto& entry : ring.entries) {
        if (entry) entries.push_back(*entry);
    }
    const std::size_t count = entries.size();
    const pitwise::Board board = pitwise::rank_board(std::move(entries), rules);
    check_board_places(board);

    for (const pitwise::BoardForm form :
         {pitwise::BoardForm::text, pitwise::BoardForm::markdown, pitwise::BoardForm::html, pitwise::BoardForm::bbcode}) {
        board_form(board, form);
    }
    const std::string csv = board_form(board, pitwise::BoardForm::csv);
    const std::vector<std::string_view> records = csv_records(std::string_view(csv).substr(3));
    require(records.size() == count + 1, "the board's CSV has a row per file");
    for (const std::string_view record : records) {
        require(pitwise::testing::csv_fields(record) == pitwise::testing::csv_fields(records.front()),
                "every row of the board's CSV has the header's width");
    }
    const std::string json = board_form(board, pitwise::BoardForm::json_lines);
    std::size_t lines = 0;
    for (std::size_t at = 0; at < json.size(); ++lines) {
        const std::size_t end = json.find('\n', at);
        require(end != std::string::npos, "a JSON line of the board ends its line");
        require(pitwise::testing::JsonShape::is_one_value(std::string_view(json).substr(at, end - at)),
                "a JSON line of the board is one value");
        at = end + 1;
    }
    require(lines == count, "the board's JSON Lines have a line per file");
    return rules;
}

constexpr std::size_t kSeasonCutsAt = 20;
constexpr std::size_t kSeasonRulesAt = 22;

pitwise::SeasonRules season_rules_for(pitwise::ByteView file, const pitwise::BoardRules& board_rules) {
    const std::uint8_t which = file.u8(kSeasonRulesAt);
    pitwise::SeasonRules rules;
    rules.board = board_rules;
    rules.round_track = (which & 0x01) == 0;
    rules.drop = (which >> 1) & 0x03;
    rules.fastest_split = (which >> 3) & 0x01;
    return rules;
}

// The checks of one round beyond the board's: its own reasons.
void check_round(const pitwise::Season& season, std::size_t r) {
    const pitwise::RoundBoard& round = season.rounds[r];
    check_board_places(round.board);
    if (season.rules.round_track) {
        require(round.board.tracks.size() <= 1, "a round is ranked on one track");
        require(round.track.has_value() == !round.board.tracks.empty() &&
                    (!round.track || round.board.tracks.front().track_index == *round.track),
                "a round's track is its table's");
    }
    for (const pitwise::LeftOut& left : round.board.left_out) {
        const pitwise::BoardEntry& entry = round.board.entries.at(left.entry);
        if (left.reason == pitwise::LeftOutReason::another_round_track) {
            require(round.track && left.round_track == *round.track && entry.track_index != *round.track,
                    "a lap left out for the round's track is on another");
        }
        if (left.reason != pitwise::LeftOutReason::earlier_round_lap) continue;
        require(left.earlier_round >= 1 && left.earlier_round <= r, "the lap's first round is an earlier one");
        const pitwise::Board& earlier = season.rounds[left.earlier_round - 1].board;
        require(std::any_of(earlier.entries.begin(), earlier.entries.end(),
                            [&](const pitwise::BoardEntry& e) {
                                return e.file == left.earlier_file && e.image_digest == entry.image_digest;
                            }),
                "the earlier round holds the same image under the file named");
    }
}

void check_standings(const pitwise::Season& season) {
    std::size_t ranked = 0;
    for (const pitwise::RoundBoard& round : season.rounds) {
        for (const pitwise::TrackTable& track : round.board.tracks) ranked += track.laps.size();
    }
    std::size_t results = 0;
    for (std::size_t k = 0; k < season.standings.size(); ++k) {
        const pitwise::Standing& standing = season.standings[k];
        require(standing.rounds.size() == season.rounds.size(), "an entrant has a result per round");
        std::uint64_t total = 0;
        for (const pitwise::RoundResult& result : standing.rounds) {
            require(result.place.has_value() == result.points.has_value(), "a place comes with its points");
            require(!result.dropped || result.points, "only a round with a lap is marked dropped");
            if (result.points && !result.dropped) total += *result.points;
            if (result.place) ++results;
        }
        require(total == standing.points, "the total is the sum of the rounds counted");
        if (k > 0) {
            const pitwise::Standing& ahead = season.standings[k - 1];
            require(ahead.points >= standing.points && ahead.position <= standing.position,
                    "the standings run from the most points down");
        }
    }
    require(results <= ranked, "every result of an entrant is a ranked lap");
}

void check_season(const BoardRing& ring, pitwise::ByteView file, const pitwise::BoardRules& rules) {
    std::vector<pitwise::BoardEntry> entries;
    for (const auto& entry : ring.entries) {
        if (entry) entries.push_back(*entry);
    }
    const std::size_t count = entries.size();
    const std::size_t first_cut = file.u8(kSeasonCutsAt) % (count + 1);
    const std::size_t second_cut = first_cut + file.u8(kSeasonCutsAt + 1) % (count - first_cut + 1);
    std::vector<pitwise::SeasonRound> rounds(3);
    for (std::size_t i = 0; i < count; ++i) {
        rounds[i < first_cut ? 0 : i < second_cut ? 1 : 2].entries.push_back(std::move(entries[i]));
    }
    rounds[0].name = "week 1";
    rounds[1].name = board_name_for(file);  // any bytes
    rounds[2].name = "week 1";
    const pitwise::Season season = pitwise::rank_season(std::move(rounds), season_rules_for(file, rules));
    std::size_t files = 0;
    for (std::size_t r = 0; r < season.rounds.size(); ++r) {
        check_round(season, r);
        files += season.rounds[r].board.entries.size();
    }
    require(files == count, "every file is in one round");
    check_standings(season);

    for (const pitwise::SeasonForm form : {pitwise::SeasonForm::text, pitwise::SeasonForm::markdown,
                                           pitwise::SeasonForm::html, pitwise::SeasonForm::bbcode,
                                           pitwise::SeasonForm::csv, pitwise::SeasonForm::json_lines}) {
        pitwise::StringSink sink;
        pitwise::write_season(sink, season, form, {board_name_for(file), true});
        require(!sink.failed() && pitwise::is_valid_utf8(sink.text()), "every form of the season is UTF-8");
        if (form == pitwise::SeasonForm::csv) {
            const std::vector<std::string_view> records = csv_records(std::string_view(sink.text()).substr(3));
            require(records.size() == season.standings.size() + 1, "the season's CSV has a row per entrant");
            for (const std::string_view record : records) {
                require(pitwise::testing::csv_fields(record) == 3 + 3 * season.rounds.size(),
                        "every row of the season's CSV has the header's width");
            }
        }
        if (form == pitwise::SeasonForm::json_lines) {
            const std::string_view json = sink.text();
            require(static_cast<std::size_t>(std::count(json.begin(), json.end(), '\n')) == season.standings.size(),
                    "the season's JSON Lines have a line per entrant");
        }
    }
}

// Kept from input to input, as the tool keeps its context from file to file.
pitwise::RunContext g_context;
BoardRing g_board;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

void check_field(const pitwise::FileFacts& facts) {
    const pitwise::ReportFacts* report = facts.report();
    if (report == nullptr) return;
    require(report->field.has_value() == !report->session.is_hotlap, "a saved game has a field, a hotlap none");
    if (!report->field) return;
    const pitwise::FieldFacts& field = *report->field;
    require(field.cars.size() == 22, "the field has 22 cars");
    std::array<bool, 22> seen{};
    std::array<bool, 23> position_taken{};
    bool unplaced_seen = false;
    std::uint32_t last_position = 0;
    for (const pitwise::FieldCar& car : field.cars) {
        require(car.record < 22 && !seen[car.record], "each record is in the field once");
        seen[car.record] = true;
        require(!car.car_id || (*car.car_id >= 1 && *car.car_id <= 22), "a car id is 1 to 22 or none");
        require(car.car_id.has_value() == ((car.unplaced & pitwise::kUnplacedCarId) == 0),
                "a car without a car id is marked");
        if (!field.race) continue;
        if (car.position) {
            require(*car.position >= 1 && *car.position <= 22 && !position_taken[*car.position],
                    "a race position is 1 to 22 and one car's");
            require(!unplaced_seen && *car.position > last_position, "placed cars come first, by position");
            position_taken[*car.position] = true;
            last_position = *car.position;
        } else {
            require((car.unplaced & pitwise::kUnplacedPosition) != 0, "a car without a race position is marked");
            unplaced_seen = true;
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const pitwise::ByteView file(data, size);
    const pitwise::ReadOptions options{forced_release_for(file)};

    const pitwise::FileFacts from_bytes = pitwise::read_facts(file, options, g_context);
    const std::string text = text_of(from_bytes);
    const pitwise::FileFacts from_stream = read_from_stream(data, size, options, g_context);
    require(same_verdict(from_bytes, from_stream), "bytes and stream entries give the same verdict");
    require(text_of(from_stream) == text, "bytes and stream entries give the same text");

    pitwise::RunContext fresh;
    require(text_of(pitwise::read_facts(file, options, fresh)) == text,
            "a fresh context gives the reused context's text");

    check_records(from_bytes);
    check_field(from_bytes);
    const pitwise::BoardRules rules = check_board(g_board, from_bytes, file);
    check_season(g_board, file, rules);

    const pitwise::ByteView head(data, std::min(size, kHeaderSize));
    const std::optional<pitwise::FileFacts> early = pitwise::verdict_before_body(head, size);
    if (early) {
        require(early->report() == nullptr, "a verdict before the body is no report");
        require(same_verdict(*early, from_bytes), "the verdict before the body is read_facts's");
        require(text_of(*early) == text, "the verdict before the body gives read_facts's text");
    }
    // More than the header changes nothing before the body.
    const std::optional<pitwise::FileFacts> early_whole = pitwise::verdict_before_body(file, size);
    require(early.has_value() == early_whole.has_value() && (!early || same_verdict(*early, *early_whole)),
            "the verdict before the body reads the header alone");
    return 0;
}
