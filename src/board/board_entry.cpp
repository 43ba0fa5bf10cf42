// From a file's facts to its board entry, and the tracks by name.
#include <algorithm>
#include <cstddef>
#include <string>

#include "base/text_encoding.hpp"
#include "board/text_folding.hpp"
#include "image/name_tables.hpp"
#include "pitwise/board.hpp"
#include "report/fact_texts.hpp"

namespace pitwise {
namespace {

// Both searches by name try the indexes 0 to 15, so track_name has to answer for each of them.
constexpr std::int32_t kTrackCount = 16;

// Drivers are told apart by their names as stored, trailing blanks aside.
std::string without_trailing_blanks(std::string_view name) {
    // Only the space counts as a blank: "AB  " gives "AB", and a name of nothing but spaces gives
    // an empty one.
    const std::size_t end = name.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1));
}

// Bit i stands for controller.aids[i], so aids 0 and 2 give 5. `counts` picks the property tested,
// which lets board_entry build the aids in use and the aids logged with the same loop. The result
// has room for eight aids.
std::uint8_t aid_bits(const ControllerFacts& controller, bool (*counts)(const AidFacts&)) {
    std::uint8_t bits = 0;
    for (std::size_t i = 0; i < controller.aids.size(); ++i) {
        if (counts(controller.aids[i])) bits = static_cast<std::uint8_t>(bits | (1u << i));
    }
    return bits;
}

// Stored splits must run split 1 < split 2 < lap; a split not stored is not checked.
bool plausible(std::uint32_t lap, const std::optional<Splits>& splits) {
    if (!splits) return true;
    // A split of 0, or one that is no time, counts as not stored and drops out of every
    // comparison. With a lap of 80000, splits of 25000 and 52000 pass; a second split of 80000
    // fails, because equal times are refused too.
    const bool first = is_time(splits->split1) && splits->split1 != 0;
    const bool second = is_time(splits->split2) && splits->split2 != 0;
    if (first && splits->split1 >= lap) return false;
    if (second && splits->split2 >= lap) return false;
    return !(first && second && splits->split1 >= splits->split2);
}

// A lap the board can rank: a time, and not 0:00.000, which no lap takes.
bool is_lap_time(std::uint32_t raw) { return is_time(raw) && raw != 0; }

// Lower case for the ASCII letters and the ISO 8859-1 capitals (not the
// multiplication sign U+00D7), the letters of the tracks' names.
char32_t folded(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + (U'a' - U'A');
    // The range ends at 0xDE because 0xDF is already a small letter. U+00C9 becomes U+00E9.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    return c;
}

// `utf8` against an ISO 8859-1 name, whose bytes are its code points.
bool same_name_folded(std::string_view utf8, std::string_view latin1) {
    // Each round takes one byte of the name and one whole character of `utf8`. If `utf8` runs out
    // first, decode_utf8 gives length 0 and the names differ; if the name runs out first, the text
    // left over fails the last test. A mere beginning is therefore no match.
    for (const char byte : latin1) {
        const Utf8Char c = decode_utf8(utf8);
        if (c.length == 0 || folded(c.code_point) != folded(static_cast<unsigned char>(byte))) return false;
        utf8.remove_prefix(c.length);
    }
    return utf8.empty();
}

}  // namespace

// Copies what the report tells into the entry, then sorts the file into one kind. Without a report
// it returns early with a message, as everything further down reads the report. Driver, aids and
// lap are filled in before the kind is known, so an entry of another kind than hotlap can carry
// them too.
BoardEntry board_entry(const FileFacts& facts, std::string_view name) {
    BoardEntry entry;
    entry.file = std::string(name);
    entry.relative = entry.file;
    entry.image_digest = facts.image_digest;
    const ReportFacts* report = facts.report();
    if (report == nullptr) {
        entry.kind = EntryKind::unreadable;
        entry.message = record_message(facts, name);
        return entry;
    }
    entry.reported = true;
    entry.track_index = report->session.track_index;
    entry.release = report->session.release;
    if (report->controller) {
        entry.aids_in_use = aid_bits(*report->controller, [](const AidFacts& aid) { return aid.in_use(); });
        entry.aids_logged = aid_bits(*report->controller, [](const AidFacts& aid) { return aid.logged; });
    }
    if (report->car) {
        entry.driver = without_trailing_blanks(report->car->driver);
        // Only this alternative of the times yields a lap; with any other, lap_ms stays unset.
        // Splits are taken together with the lap, never without it.
        if (const HotlapTimes* times = std::get_if<HotlapTimes>(&report->car->times)) {
            if (times->lap && is_lap_time(times->lap->lap)) {
                entry.lap_ms = times->lap->lap;
                entry.splits = times->lap->splits;
                entry.lap_from_fastest_lap = times->from_fastest_lap;
            }
        }
    }
    // The first match wins, so the order settles which kind a file with several troubles gets: one
    // that is cut short and has a wrong checksum is cut_short. The test for a missing lap must
    // come before plausible(), whose call reads *entry.lap_ms.
    if (facts.stopped()) entry.kind = EntryKind::cut_short;
    else if (facts.checksum_mismatch) entry.kind = EntryKind::checksum_mismatch;
    else if (!report->session.is_hotlap) entry.kind = EntryKind::saved_game;
    else if (!entry.lap_ms) entry.kind = EntryKind::no_lap_time;
    else if (!plausible(*entry.lap_ms, entry.splits)) entry.kind = EntryKind::implausible;
    else entry.kind = EntryKind::hotlap;
    return entry;
}

// Applies the rules only to an entry that is a hotlap, as the others already have a kind that says
// otherwise. A failed rule leaves the kind at hotlap and shows only in rule_not_met, which holds
// the first failure in the order of the requirements.
BoardEntry board_entry(const FileFacts& facts, std::string_view name, const BoardRules& rules) {
    BoardEntry entry = board_entry(facts, name);
    if (entry.kind != EntryKind::hotlap) return entry;
    for (const Requirement& requirement : rules.requirements) {
        entry.rule_not_met = requirement_failure(requirement, facts, name);
        if (!entry.rule_not_met.empty()) break;
    }
    return entry;
}

BoardEntry skipped_entry(std::string_view name, std::string_view message) {
    BoardEntry entry;
    entry.file = std::string(name);
    entry.relative = entry.file;
    entry.kind = EntryKind::not_gp3_file;
    entry.message = std::string(message);
    return entry;
}

std::string_view not_gp3_reason(std::string_view name) {
    constexpr std::string_view kZip = ".zip";
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
    // The size is compared first: for a name shorter than four characters, the start of the
    // comparison would lie before the name.
    const bool zip = name.size() >= kZip.size() &&
                     std::equal(kZip.begin(), kZip.end(), name.end() - static_cast<std::ptrdiff_t>(kZip.size()),
                                [&](char a, char b) { return a == lower(b); });
    return zip ? "not a .gp3 file: unpack it first" : "not a .gp3 file";
}

std::optional<std::int32_t> track_named(std::string_view utf8_name) {
    // Bytes that are not UTF-8 are read as ISO 8859-1, so a name given in either encoding can
    // match.
    const std::string name = utf8_or_latin1(utf8_name);
    for (std::int32_t index = 0; index < kTrackCount; ++index) {
        if (same_name_folded(name, track_name(index))) return index;
    }
    return std::nullopt;
}

// Goes from strict to loose: the whole name, then the whole name as folded_text writes it, then a
// beginning that fits exactly one track. Whole names come first so that a name which is also the
// beginning of a longer one is found and not taken as ambiguous.
std::optional<std::int32_t> track_beginning(std::string_view utf8_name) {
    if (const std::optional<std::int32_t> whole = track_named(utf8_name)) return whole;
    const std::string wanted = folded_text(utf8_or_latin1(utf8_name));
    // An empty text is the beginning of every name, so it picks no track.
    if (wanted.empty()) return std::nullopt;
    for (std::int32_t index = 0; index < kTrackCount; ++index) {
        if (folded_text(latin1_to_utf8(track_name(index))) == wanted) return index;
    }
    std::optional<std::int32_t> found;
    for (std::int32_t index = 0; index < kTrackCount; ++index) {
        if (!folded_text(latin1_to_utf8(track_name(index))).starts_with(wanted)) continue;
        if (found) return std::nullopt;  // more than one track begins so
        found = index;
    }
    return found;
}

}  // namespace pitwise
