// The web page's way into the reader: plain C functions over the wasm heap.
//
// The page copies a file's name (UTF-8) and bytes into memory it took with
// malloc, calls one of the pw_read functions, then takes the results of that
// file with pw_result / pw_result_size before the next call replaces
// them. Nothing here reads files itself: the page hands over bytes, the
// reader (include/pitwise/pitwise.hpp) turns them into facts, and the
// project's writers turn the facts into the tool's text, CSV and JSON.
//
// The board (include/pitwise/board.hpp) is ranked here too: each file's
// results hold its board entry, packed; the page hands the entries of a run,
// in the order of its files, to one reader (pw_board_add), which keeps them
// and ranks them by the rules the page gives (pw_board_rank) as often as
// they change, into the page's view of the board and the tool's Markdown,
// HTML and CSV (pw_board_result).
//
// A season (include/pitwise/season.hpp) is ranked from the same entries: the
// page starts each round with pw_season_round_add, hands it its files'
// entries with pw_board_add, and ranks the rounds with pw_season_rank into
// the tool's forms of the standings (pw_season_result).
//
// A saved game's results also hold its classification (include/pitwise/results.hpp):
// as the page lays it out, and in the forms the page copies or saves.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <emscripten/emscripten.h>

#include "cli/options.hpp"
#include "cli/tool_texts.hpp"
#include "pitwise/board.hpp"
#include "pitwise/fields.hpp"
#include "pitwise/pitwise.hpp"
#include "pitwise/results.hpp"
#include "pitwise/season.hpp"

namespace {

// The fields of one file's result, in the order pw_result numbers them.
enum ResultField : int {
    kText = 0,       // what the tool prints after the file's header line
    kStatus = 1,     // the status word of the JSON and CSV records
    kCsvRow = 2,     // the file's CSV row
    kJsonLine = 3,   // the file's JSON Lines record
    kCsvHeader = 4,  // the byte-order mark and the header row (the same for every file)
    kRefusal = 5,    // why a refused file was refused: pitwise::refusal_code, by which the page words its message; else empty
    kBoardEntry = 6, // the file's board entry, packed (pack_entry) for pw_board_add
    kFieldList = 7,  // write_field_list_json: the CSV's columns and the record's values (the same for every file)
    kTracks = 8,     // the game's tracks as the tool names them, a JSON array in their order (the same for every file)
    kResultsView = 9,       // the file's classification for the page (write_results_view_json); null without a field
    kResultsMarkdown = 10,  // what pitwise --results --markdown writes for the file alone; empty without a field
    kResultsBbcode = 11,    // what pitwise --results --bbcode writes
    kResultsHtml = 12,      // what pitwise --results --html writes
    kResultsCsv = 13,       // what pitwise --results --csv writes
    kFieldCount = 14,
};

// The results of the last pw_board_rank, in the order pw_board_result numbers them.
enum BoardResult : int {
    kBoardView = 0,      // the board's sections for the page, a JSON array (BoardForm::sections_json)
    kBoardMarkdown = 1,  // what pitwise --board --markdown writes
    kBoardHtml = 2,      // what pitwise --board --html writes
    kBoardCsv = 3,       // what pitwise --board --csv writes
    kBoardBbcode = 4,    // what pitwise --board --bbcode writes
    kBoardError = 5,     // why the last ranking was refused, in words (an entrants file at fault)
    kBoardResultCount = 6,
};

// The results of the last pw_season_rank, in the order pw_season_result numbers them.
enum SeasonResult : int {
    kSeasonText = 0,      // what pitwise --season writes: the page shows it as it is
    kSeasonMarkdown = 1,  // what pitwise --season --markdown writes
    kSeasonHtml = 2,      // what pitwise --season --html writes
    kSeasonCsv = 3,       // what pitwise --season --csv writes
    kSeasonBbcode = 4,    // what pitwise --season --bbcode writes
    kSeasonSummary = 5,   // {"rounds":N,"entrants":N}
    kSeasonError = 6,     // why the last ranking was refused: the tool's message
    kSeasonResultCount = 7,
};

std::string fields[kFieldCount];
pitwise::RunContext run;  // its buffers are kept from file to file, as in the tool's loop
std::vector<pitwise::BoardEntry> board_entries;  // the board's files, in the order named
pitwise::BoardRules read_rules;  // the --require rules each file read is checked against (pw_board_require)
std::string require_error;       // why the last pw_board_require was refused, in words
std::string board_results[kBoardResultCount];
std::vector<pitwise::SeasonRound> season_rounds;  // the season's rounds, in its order
bool round_open = false;  // pw_board_add adds to the last of season_rounds, not to the board
std::string season_results[kSeasonResultCount];

// ---- a board entry, packed to pass from reader to reader -----------------
//
// The kind, a byte of flags (kHas...), the track and release, the aids in
// use, the lap and its splits (little-endian 32-bit words), the image's
// digest when there is one, then the name, the message and the driver, each
// a 32-bit length and its bytes.

enum PackedFlag : std::uint8_t {
    kReported = 1,
    kFromFastestLap = 2,
    kHasDigest = 4,
    kHasDriver = 8,
    kHasLap = 16,
    kHasSplits = 32,
    kHasAids = 64,
};

class Packer {
public:
    void byte(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
    void word(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) byte(static_cast<std::uint8_t>(value >> shift));
    }
    void text(std::string_view text) {
        word(static_cast<std::uint32_t>(text.size()));
        out_.append(text);
    }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Reads what Packer wrote; any read past the end marks it failed.
class Unpacker {
public:
    explicit Unpacker(std::string_view bytes) : rest_(bytes) {}

    std::uint8_t byte() {
        if (rest_.empty()) return fail();
        const auto value = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return value;
    }
    std::uint32_t word() {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) value |= std::uint32_t{byte()} << shift;
        return value;
    }
    std::string text() {
        const std::uint32_t size = word();
        if (size > rest_.size()) {
            fail();
            return {};
        }
        std::string value(rest_.substr(0, size));
        rest_.remove_prefix(size);
        return value;
    }
    // Whether every read was in bounds and nothing is left over.
    bool whole() const { return ok_ && rest_.empty(); }

private:
    std::uint8_t fail() {
        ok_ = false;
        rest_ = {};
        return 0;
    }

    std::string_view rest_;
    bool ok_ = true;
};

std::string pack_entry(const pitwise::BoardEntry& entry) {
    std::uint8_t flags = 0;
    if (entry.reported) flags |= kReported;
    if (entry.lap_from_fastest_lap) flags |= kFromFastestLap;
    if (entry.image_digest) flags |= kHasDigest;
    if (entry.driver) flags |= kHasDriver;
    if (entry.lap_ms) flags |= kHasLap;
    if (entry.splits) flags |= kHasSplits;
    if (entry.aids_in_use) flags |= kHasAids;
    Packer pack;
    pack.byte(static_cast<std::uint8_t>(entry.kind));
    pack.byte(flags);
    pack.word(static_cast<std::uint32_t>(entry.track_index));
    pack.word(static_cast<std::uint32_t>(entry.release));
    pack.byte(entry.aids_in_use.value_or(0));
    pack.byte(entry.aids_logged.value_or(0));
    pack.word(entry.lap_ms.value_or(0));
    pack.word(entry.splits ? entry.splits->split1 : 0);
    pack.word(entry.splits ? entry.splits->split2 : 0);
    if (entry.image_digest) {
        for (const std::uint8_t b : *entry.image_digest) pack.byte(b);
    }
    pack.text(entry.file);
    pack.text(entry.message);
    pack.text(entry.driver.value_or(std::string()));
    pack.text(entry.rule_not_met);
    return pack.take();
}

// The entry pack_entry packed; none for bytes it did not write.
std::optional<pitwise::BoardEntry> unpack_entry(std::string_view bytes) {
    Unpacker unpack(bytes);
    pitwise::BoardEntry entry;
    const std::uint8_t kind = unpack.byte();
    if (kind > static_cast<std::uint8_t>(pitwise::EntryKind::not_gp3_file)) return std::nullopt;
    entry.kind = static_cast<pitwise::EntryKind>(kind);
    const std::uint8_t flags = unpack.byte();
    entry.reported = (flags & kReported) != 0;
    entry.lap_from_fastest_lap = (flags & kFromFastestLap) != 0;
    entry.track_index = static_cast<std::int32_t>(unpack.word());
    entry.release = static_cast<std::int32_t>(unpack.word());
    const std::uint8_t aids = unpack.byte();
    const std::uint8_t logged = unpack.byte();
    if (flags & kHasAids) {
        entry.aids_in_use = aids;
        entry.aids_logged = logged;
    }
    const std::uint32_t lap = unpack.word();
    if (flags & kHasLap) entry.lap_ms = lap;
    pitwise::Splits splits;
    splits.split1 = unpack.word();
    splits.split2 = unpack.word();
    if (flags & kHasSplits) entry.splits = splits;
    if (flags & kHasDigest) {
        pitwise::ImageDigest digest{};
        for (std::uint8_t& b : digest) b = unpack.byte();
        entry.image_digest = digest;
    }
    entry.file = unpack.text();
    entry.message = unpack.text();
    std::string driver = unpack.text();
    if (flags & kHasDriver) entry.driver = std::move(driver);
    entry.rule_not_met = unpack.text();
    if (!unpack.whole()) return std::nullopt;
    return entry;
}

std::string board_form(const pitwise::Board& board, pitwise::BoardForm form) {
    pitwise::StringSink out;
    pitwise::write_board(out, board, form);
    return out.take();
}

// The results that are the same for every file, made when first asked for.
void make_constant(int field) {
    pitwise::StringSink out;
    if (field == kCsvHeader) {
        pitwise::write_csv_header(out);
    } else if (field == kFieldList) {
        pitwise::write_field_list_json(out);
    } else if (field == kTracks) {
        pitwise::write_track_list_json(out);
    } else {
        return;
    }
    fields[field] = out.take();
}

// The file's classification in one of the forms of --results, alone.
std::string results_form(const pitwise::FileFacts& facts, std::string_view name, pitwise::ResultsForm form) {
    const pitwise::ReportFacts* report = facts.report();
    if (report == nullptr || !report->field) return {};
    pitwise::StringSink out;
    pitwise::write_results_start(out, form, {});
    pitwise::write_results_file(out, form, name, facts, true);
    pitwise::write_results_end(out, form);
    return out.take();
}

std::string_view view_of(const char* bytes, std::size_t size) {
    return size == 0 ? std::string_view() : std::string_view(bytes, size);
}

void keep_results(const pitwise::FileFacts& facts, std::string_view name) {
    pitwise::StringSink text;
    // The game's ISO 8859-1 texts are converted here, so the page decodes one
    // encoding (UTF-8) for the whole text, file names in messages included.
    pitwise::write_text_report(facts, name, text, pitwise::TextOptions{true});
    if (facts.stopped()) {
        // The tool stops its run here; the page closes this file's text the
        // same way and goes on with the next file.
        pitwise::write_internal_error(text, 1);  // the tool's message (cli/tool_texts.hpp)
    }
    fields[kText] = text.take();
    fields[kStatus] = std::string(pitwise::record_status(facts));

    pitwise::StringSink row;
    pitwise::write_csv_row(row, name, facts);
    fields[kCsvRow] = row.take();

    pitwise::StringSink line;
    pitwise::write_json_record(line, name, facts);
    fields[kJsonLine] = line.take();

    const pitwise::Refusal* refusal = facts.refusal();
    fields[kRefusal] = refusal ? std::string(pitwise::refusal_code(refusal->kind)) : std::string();

    fields[kBoardEntry] = pack_entry(pitwise::board_entry(facts, name, read_rules));

    pitwise::StringSink view;
    pitwise::write_results_view_json(view, name, facts);
    fields[kResultsView] = view.take();
    fields[kResultsMarkdown] = results_form(facts, name, pitwise::ResultsForm::markdown);
    fields[kResultsBbcode] = results_form(facts, name, pitwise::ResultsForm::bbcode);
    fields[kResultsHtml] = results_form(facts, name, pitwise::ResultsForm::html);
    fields[kResultsCsv] = results_form(facts, name, pitwise::ResultsForm::csv);
}

// The board's rules as pw_board_rank's arguments give them: 1, 0 when no
// track has the name given, -1 when the entrants file is at fault (the
// tool's message in `error`). The --require rules are those of pw_board_require.
int rules_given(const char* track, std::size_t track_size, int release, int allowed_aids, const char* entrants,
                std::size_t entrants_size, int has_entrants, int entrant_by_folder, pitwise::BoardRules& rules,
                std::string& error) {
    if (track_size > 0) {
        rules.track_index = pitwise::track_named(view_of(track, track_size));
        if (!rules.track_index) return 0;
    }
    if (release != 0) rules.release = release;
    rules.allowed_aids = static_cast<std::uint8_t>(allowed_aids);
    if (has_entrants != 0) {
        pitwise::EntrantsList list = pitwise::read_entrants(view_of(entrants, entrants_size));
        if (!list.error.empty()) {
            error = list.error;
            return -1;
        }
        rules.entrants = std::move(list.entrants);
    }
    rules.requirements = read_rules.requirements;  // the rules line names them
    if (entrant_by_folder != 0) rules.entrant_by = pitwise::EntrantBy::folder;
    return 1;
}

// A board's layout as --title, --left-out (0 all, 1 problems, 2 none) and
// --file-names (0 path, 1 base, 2 none) lay it out, with the count of the
// hidden files and folders the page's walk of its folders passed over.
pitwise::BoardLayout layout_given(std::string_view title, int left_out, int file_names, std::size_t passed_over) {
    pitwise::BoardLayout layout;
    layout.title = std::string(title);
    layout.passed_over = passed_over;
    if (left_out == 1) layout.left_out = pitwise::LeftOutList::problems;
    if (left_out == 2) layout.left_out = pitwise::LeftOutList::none;
    if (file_names == 1) layout.file_names = pitwise::FileNames::base;
    if (file_names == 2) layout.file_names = pitwise::FileNames::none;
    return layout;
}

// A count the page gives; none below 0.
std::size_t count_given(int count) { return count > 0 ? static_cast<std::size_t>(count) : 0; }

// One of a ranking's results by its number: its bytes and their count;
// none and 0 for a number out of range.
template <std::size_t count>
const char* numbered_data(const std::string (&results)[count], int form) {
    return form >= 0 && static_cast<std::size_t>(form) < count ? results[form].data() : nullptr;
}
template <std::size_t count>
std::size_t numbered_size(const std::string (&results)[count], int form) {
    return form >= 0 && static_cast<std::size_t>(form) < count ? results[form].size() : 0;
}

std::string season_form(const pitwise::Season& season, pitwise::SeasonForm form, const pitwise::SeasonWriting& writing) {
    pitwise::StringSink out;
    pitwise::write_season(out, season, form, writing);
    return out.take();
}

// Adds an entry to the board, or to the open round, after those added before it.
void add_entry(pitwise::BoardEntry&& entry) {
    // A file picked or dropped with its folder is named "folder/below/name":
    // its name below that folder is what the entrants' folders match, as the
    // tool's name below the folder named on the command line.
    const std::size_t slash = entry.file.find('/');
    entry.relative = slash == std::string::npos ? entry.file : entry.file.substr(slash + 1);
    if (round_open) season_rounds.back().entries.push_back(std::move(entry));
    else board_entries.push_back(std::move(entry));
}

}  // namespace

extern "C" {

// Judges a file from its first bytes (up to 32) and its size before the page
// reads the rest: 1 when that settles it (the file is ignored or refused, its
// results are ready), 0 when the whole file must be read with pw_read_file.
EMSCRIPTEN_KEEPALIVE int pw_read_head(const std::uint8_t* head, std::size_t head_size, double file_size,
                                      const char* name, std::size_t name_size) {
    const std::string_view file_name = view_of(name, name_size);
    const auto verdict =
        pitwise::verdict_before_body(pitwise::ByteView(head, head_size), static_cast<std::uint64_t>(file_size));
    if (!verdict) return 0;
    keep_results(*verdict, file_name);
    return 1;
}

// Reads a whole file. `forced_release` is 0 (detect), or as with -z (100, 113).
EMSCRIPTEN_KEEPALIVE void pw_read_file(const std::uint8_t* bytes, std::size_t size, const char* name,
                                       std::size_t name_size, int forced_release) {
    const std::string_view file_name = view_of(name, name_size);
    pitwise::ReadOptions options;
    options.forced_release = forced_release;
    keep_results(pitwise::read_facts(pitwise::ByteView(bytes, size), options, run), file_name);
}

// A file the browser could not read (it was moved, or its permissions
// changed): refused with the tool's message, `reason` saying why (UTF-8).
EMSCRIPTEN_KEEPALIVE void pw_read_failed(const char* name, std::size_t name_size, const char* reason,
                                         std::size_t reason_size) {
    const std::string_view file_name = view_of(name, name_size);
    pitwise::FileFacts facts;
    pitwise::Refusal refusal;
    refusal.kind = pitwise::RefusalKind::cannot_read;
    refusal.reason = std::string(view_of(reason, reason_size));
    facts.outcome = refusal;
    keep_results(facts, file_name);
}

// The bytes of one field of the last file's results (see ResultField), and their count.
EMSCRIPTEN_KEEPALIVE const char* pw_result(int field) {
    if (field < 0 || field >= kFieldCount) return nullptr;
    if (fields[field].empty()) make_constant(field);
    return fields[field].data();
}

EMSCRIPTEN_KEEPALIVE std::size_t pw_result_size(int field) {
    if (field < 0 || field >= kFieldCount) return 0;
    pw_result(field);
    return fields[field].size();
}

// Sets the --require rules the files read from now on are checked against:
// `rules` (UTF-8) holds one rule a line, blank lines skipped. 1 when every
// rule is read; 0, with no rule kept and the tool's message for the first
// rule at fault as pw_board_require_error, when one is not.
EMSCRIPTEN_KEEPALIVE int pw_board_require(const char* rules, std::size_t rules_size) {
    read_rules.requirements.clear();
    require_error.clear();
    std::string_view rest = view_of(rules, rules_size);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        pitwise::RequirementRead read = pitwise::read_requirement(line);
        if (!read.requirement) {
            read_rules.requirements.clear();
            require_error = read.error;
            return 0;
        }
        read_rules.requirements.push_back(std::move(*read.requirement));
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* pw_board_require_error() { return require_error.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t pw_board_require_error_size() { return require_error.size(); }

// Drops the board's files: a new run begins.
EMSCRIPTEN_KEEPALIVE void pw_board_clear() {
    board_entries.clear();
    for (std::string& result : board_results) result.clear();
}

// Adds a file, by the entry its results held (kBoardEntry), after those
// added before it: 1, or 0 for bytes that are not such an entry.
EMSCRIPTEN_KEEPALIVE int pw_board_add(const char* packed, std::size_t size) {
    std::optional<pitwise::BoardEntry> entry = unpack_entry(view_of(packed, size));
    if (!entry) return 0;
    add_entry(std::move(*entry));
    return 1;
}

// Adds a file of a folder that is no .gp3 file (UTF-8 `name`, its path from
// the folder's parent, as the page names files): left out unread, with the
// command line's reason, after the entries added before it.
EMSCRIPTEN_KEEPALIVE void pw_board_skip(const char* name, std::size_t name_size) {
    const std::string_view path = view_of(name, name_size);
    add_entry(pitwise::skipped_entry(path, pitwise::not_gp3_reason(path)));
}

// Ranks the files added so far by the rules of the command line: `track`
// (UTF-8) as --track (none when `track_size` is 0), `release` as --release
// (100, 113; 0 for any), `allowed_aids` as --allow-aids (bit i: F(i+1); 255
// allows every aid, 0 none, as --no-aids), `entrants` as the text of an
// --entrants file (none when `has_entrants` is 0), `entrant_by_folder` as
// --entrant-by folder; and lays the board out as --title (UTF-8, empty for
// none), --left-out (0 all, 1 problems, 2 none) and --file-names (0 path,
// 1 base, 2 none), `passed_over` the hidden files and folders the page's
// walk of the folders passed over. 1 when ranked, with its results ready (pw_board_result);
// 0 when no track has that name; -1 when the entrants file is at fault, with
// the tool's message as kBoardError.
EMSCRIPTEN_KEEPALIVE int pw_board_rank(const char* track, std::size_t track_size, int release, int allowed_aids,
                                       const char* entrants, std::size_t entrants_size, int has_entrants,
                                       int entrant_by_folder, const char* title, std::size_t title_size,
                                       int left_out, int file_names, int passed_over) {
    pitwise::BoardRules rules;
    const int given = rules_given(track, track_size, release, allowed_aids, entrants, entrants_size, has_entrants,
                                  entrant_by_folder, rules, board_results[kBoardError]);
    if (given != 1) return given;
    pitwise::Board board = pitwise::rank_board(board_entries, rules);
    board.layout = layout_given(view_of(title, title_size), left_out, file_names, count_given(passed_over));
    board_results[kBoardView] = board_form(board, pitwise::BoardForm::sections_json);
    board_results[kBoardMarkdown] = board_form(board, pitwise::BoardForm::markdown);
    board_results[kBoardHtml] = board_form(board, pitwise::BoardForm::html);
    board_results[kBoardCsv] = board_form(board, pitwise::BoardForm::csv);
    board_results[kBoardBbcode] = board_form(board, pitwise::BoardForm::bbcode);
    board_results[kBoardError].clear();
    return 1;
}

// The bytes of one result of the last ranking (see BoardResult), and their count.
EMSCRIPTEN_KEEPALIVE const char* pw_board_result(int form) { return numbered_data(board_results, form); }
EMSCRIPTEN_KEEPALIVE std::size_t pw_board_result_size(int form) { return numbered_size(board_results, form); }

// Drops the season's rounds: pw_board_add adds to the board again.
EMSCRIPTEN_KEEPALIVE void pw_season_clear() {
    season_rounds.clear();
    round_open = false;
    for (std::string& result : season_results) result.clear();
}

// Starts the season's next round, from the folder `folder` (UTF-8) as the
// page knows it: the round's name is the folder's, as the command line names
// it, and the page's walk of it passed over `passed_over` hidden files and
// folders. The pw_board_adds and pw_board_skips that follow add their
// files to this round, in the order given, up to the next round or pw_season_rank.
EMSCRIPTEN_KEEPALIVE void pw_season_round_add(const char* folder, std::size_t folder_size, int passed_over) {
    pitwise::SeasonRound round;
    round.name = pitwise::round_name(view_of(folder, folder_size));
    round.layout.passed_over = count_given(passed_over);
    season_rounds.push_back(std::move(round));
    round_open = true;
}

// Ranks the season's rounds as pitwise --season does: each round's board by
// the rules and layout of pw_board_rank (the season's title, `title`, heads
// the forms people read, and each round's board has none), `points`,
// `drop` and `fastest_split` (UTF-8) as the values of --points, --drop and
// --fastest-split, `round_track` as --round-track (0: --no-round-track),
// `with_rounds` as --with-rounds. 1 when ranked, with its results ready
// (pw_season_result); 0 when no track has that name; -1 when the entrants
// file or a value is at fault, with the tool's message as kSeasonError.
// No round is open after it.
EMSCRIPTEN_KEEPALIVE int pw_season_rank(const char* track, std::size_t track_size, int release, int allowed_aids,
                                        const char* entrants, std::size_t entrants_size, int has_entrants,
                                        int entrant_by_folder, const char* title, std::size_t title_size,
                                        int left_out, int file_names, const char* points, std::size_t points_size,
                                        const char* drop, std::size_t drop_size, const char* fastest_split,
                                        std::size_t fastest_split_size, int round_track, int with_rounds) {
    round_open = false;
    for (std::string& result : season_results) result.clear();
    pitwise::BoardRules board_rules;
    const int given = rules_given(track, track_size, release, allowed_aids, entrants, entrants_size, has_entrants,
                                  entrant_by_folder, board_rules, season_results[kSeasonError]);
    if (given != 1) return given;
    // The values as the command line reads them, refused in its words.
    const pitwise::Options scanned = pitwise::scan_options(std::vector<std::string>{
        "--season", "--points=" + std::string(view_of(points, points_size)),
        "--drop=" + std::string(view_of(drop, drop_size)),
        "--fastest-split=" + std::string(view_of(fastest_split, fastest_split_size))});
    if (!scanned.error.empty()) {
        season_results[kSeasonError] = scanned.error;
        return -1;
    }
    pitwise::SeasonRules rules = scanned.season_rules;
    rules.board = std::move(board_rules);
    rules.round_track = round_track != 0;
    std::vector<pitwise::SeasonRound> rounds = season_rounds;
    for (pitwise::SeasonRound& round : rounds) {
        round.layout = layout_given({}, left_out, file_names, round.layout.passed_over);
    }
    const pitwise::Season season = pitwise::rank_season(std::move(rounds), rules);
    const pitwise::SeasonWriting writing{std::string(view_of(title, title_size)), with_rounds != 0};
    season_results[kSeasonText] = season_form(season, pitwise::SeasonForm::text, writing);
    season_results[kSeasonMarkdown] = season_form(season, pitwise::SeasonForm::markdown, writing);
    season_results[kSeasonHtml] = season_form(season, pitwise::SeasonForm::html, writing);
    season_results[kSeasonCsv] = season_form(season, pitwise::SeasonForm::csv, writing);
    season_results[kSeasonBbcode] = season_form(season, pitwise::SeasonForm::bbcode, writing);
    season_results[kSeasonSummary] = "{\"rounds\":" + std::to_string(season.rounds.size()) +
                                     ",\"entrants\":" + std::to_string(season.standings.size()) + "}";
    return 1;
}

// The bytes of one result of the last season ranking (see SeasonResult), and their count.
EMSCRIPTEN_KEEPALIVE const char* pw_season_result(int form) { return numbered_data(season_results, form); }
EMSCRIPTEN_KEEPALIVE std::size_t pw_season_result_size(int form) { return numbered_size(season_results, form); }

}  // extern "C"
