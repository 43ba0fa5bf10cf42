// From a file's facts to its board entry, and the tracks by name.
#include <string>

#include "base/text_encoding.hpp"
#include "image/name_tables.hpp"
#include "pitwise/board.hpp"
#include "report/fact_texts.hpp"

namespace pitwise {
namespace {

constexpr std::int32_t kTrackCount = 16;

// Drivers are told apart by their names as stored, trailing blanks aside.
std::string without_trailing_blanks(std::string_view name) {
    const std::size_t end = name.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1));
}

std::uint8_t aids_in_use(const ControllerFacts& controller) {
    std::uint8_t bits = 0;
    for (std::size_t i = 0; i < controller.aids.size(); ++i) {
        if (controller.aids[i].in_use()) bits = static_cast<std::uint8_t>(bits | (1u << i));
    }
    return bits;
}

// A lap the board can rank: a time, and not 0:00.000, which no lap takes.
bool is_lap_time(std::uint32_t raw) { return is_time(raw) && raw != 0; }

// Lower case for the ASCII letters and the ISO 8859-1 capitals (not the
// multiplication sign U+00D7), the letters of the tracks' names.
char32_t folded(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + (U'a' - U'A');
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    return c;
}

// `utf8` against an ISO 8859-1 name, whose bytes are its code points.
bool same_name_folded(std::string_view utf8, std::string_view latin1) {
    for (const char byte : latin1) {
        const Utf8Char c = decode_utf8(utf8);
        if (c.length == 0 || folded(c.code_point) != folded(static_cast<unsigned char>(byte))) return false;
        utf8.remove_prefix(c.length);
    }
    return utf8.empty();
}

}  // namespace

BoardEntry board_entry(const FileFacts& facts, std::string_view name) {
    BoardEntry entry;
    entry.file = std::string(name);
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
    if (report->controller) entry.aids_in_use = aids_in_use(*report->controller);
    if (report->car) {
        entry.driver = without_trailing_blanks(report->car->driver);
        if (const HotlapTimes* times = std::get_if<HotlapTimes>(&report->car->times)) {
            if (times->lap && is_lap_time(times->lap->lap)) {
                entry.lap_ms = times->lap->lap;
                entry.splits = times->lap->splits;
                entry.lap_from_fastest_lap = times->from_fastest_lap;
            }
        }
    }
    if (facts.stopped()) entry.kind = EntryKind::cut_short;
    else if (facts.checksum_mismatch) entry.kind = EntryKind::checksum_mismatch;
    else if (!report->session.is_hotlap) entry.kind = EntryKind::saved_game;
    else if (!entry.lap_ms) entry.kind = EntryKind::no_lap_time;
    else entry.kind = EntryKind::hotlap;
    return entry;
}

std::optional<std::int32_t> track_named(std::string_view utf8_name) {
    const std::string name = utf8_or_latin1(utf8_name);
    for (std::int32_t index = 0; index < kTrackCount; ++index) {
        if (same_name_folded(name, track_name(index))) return index;
    }
    return std::nullopt;
}

}  // namespace pitwise
