/*
 * Turns facts already gathered about a file into short texts and code words, so that different
 * outputs show a value in the same form. Value formatters build a string from numbers, while
 * refusals and early ends of a report are mapped by switches from an enum to a sentence or a fixed
 * word. The record functions sit on top: they ask the file's facts whether it was ignored, refused
 * or stopped, in that order, and take a refusal's sentence from the same function that other
 * callers can use. Nothing is kept between calls, so they can be called in any order.
 */
#include "report/fact_texts.hpp"

#include <charconv>
#include <cstdio>

#include "base/number_text.hpp"
#include "base/system_error_text.hpp"

namespace pitwise {
namespace {

constexpr std::string_view kIgnoredMessage =
    "nothing to report: the file is too short to be a GP3 data file (32 bytes or fewer, or no room "
    "for the checksum trailer after its header), or it was cut short while being read";
// The "internal error 1" here refers to the line that report_end_text gives for
// controller_log_past_image, so the two wordings must change together.
constexpr std::string_view kStoppedMessage =
    "the controller log runs past the end of the game data: the record ends after the car summary "
    "(the text report stops the run here with internal error 1)";

// Zero-padded to `width` digits, as printf's %0Nd.
std::string padded(std::int32_t value, int width) {
    // Room for any 32-bit value at the widths used here, 4 and 5. A value longer than `width` is
    // written whole, and a minus sign counts towards the width.
    char text[24];
    std::snprintf(text, sizeof text, "%0*d", width, static_cast<int>(value));
    return text;
}

// A message with the file's name for its first "%s" and `detail` for a
// second. The name is never read as a format: it may hold "%" (or a NUL).
std::string file_text(std::string_view format, std::string_view name, std::string_view detail = {}) {
    // A "%" not followed by "s" is copied as it stands, so "%%" would stay two characters, unlike
    // in printf.
    std::string text;
    int filled = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            // The count goes up after the test, so the first "%s" takes the name and later ones
            // take `detail`, which is empty unless given.
            text.append(filled++ == 0 ? name : detail);
            ++i;
        } else {
            text.push_back(format[i]);
        }
    }
    return text;
}

}  // namespace

// A release of 113 becomes 1.13 and is written "1.13".
std::string release_text(std::int32_t release) { return fixed_text(release * 0.01, 2); }

std::string frame_rate_text(double frame_rate) { return fixed_text(frame_rate, 1); }

std::string balance_text(const SetupFacts& setup) {
    std::string text = "R";
    append_fixed(text, setup.rear_percent, 3);
    text += ':';
    append_fixed(text, setup.front_percent, 3);
    text += 'F';
    return text;
}

std::string arb_front_text(const SetupFacts& setup) {
    return setup.arb_front ? padded(*setup.arb_front, 5) : "?????";
}

std::string arb_rear_text(const SetupFacts& setup) { return setup.arb_rear ? padded(*setup.arb_rear, 4) : "????"; }

std::string wheel_text(const SetupFacts& setup, std::size_t wheel) {
    std::string out;
    append_wheel_text(out, setup, wheel);
    return out;
}

// Appends to `out` without clearing it, so a caller can build a longer line in one string;
// wheel_text is the same text in a string of its own.
void append_wheel_text(std::string& out, const SetupFacts& setup, std::size_t wheel) {
    // "%02d/%d/%d/%02d/%02d/%04d/" and the last value halved with one decimal,
    // written digit by digit: the values are stored bytes, never negative
    const auto value = [&](std::size_t row) { return static_cast<unsigned>(setup.wheel_table[row][wheel]); };
    // to_chars writes no terminating NUL, so the length comes from its end pointer. Zeros fill up
    // to `width`, but a longer number is never cut: 5 at width 2 gives "05", 123 gives "123".
    // Eight digits are ample, as the largest number passed is a byte times ten, 2550.
    const auto append = [&out](unsigned number, std::size_t width) {
        char digits[8];
        const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        const auto count = static_cast<std::size_t>(end - digits);
        if (count < width) out.append(width - count, '0');
        out.append(digits, count);
    };
    // Widths of rows 0 to 4, which are written as stored; rows 5 and 6 need scaling and follow the
    // loop.
    const std::size_t widths[] = {2, 1, 1, 2, 2};
    for (std::size_t row = 0; row < std::size(widths); ++row) {
        append(value(row), widths[row]);
        out.push_back('/');
    }
    // Row 5 is shown times ten: a stored 7 gives "0070".
    append(value(5) * 10, 4);
    out.push_back('/');
    // Row 6 counts halves, split in integers so no rounding occurs: 7 gives 7 / 2 = 3, then ".5"
    // for the odd remainder, so "3.5"; 6 gives "3.0".
    append(value(6) / 2, 1);
    out += value(6) % 2 != 0 ? ".5" : ".0";
}

std::string stop_percents_text(const PitStrategy& pit) {
    std::string text;
    // Bounded by shown_stops(), not stop_count, which can be larger; the dots below then tell the
    // reader that stops are left out.
    for (std::uint32_t k = 0; k < pit.shown_stops(); ++k) {
        if (k > 0) text += ", ";
        text += std::to_string(pit.stop_percent[k]) + "%";
    }
    if (pit.stop_count > pit.shown_stops()) text += ", ...";
    return text;
}

std::string time_left_text(const TimedSession& timed) {
    char text[16];
    // Without a "0x" prefix: 90 is written "5a". A 32-bit value needs at most eight digits.
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(timed.time_left));
    return text;
}

namespace {

// Why the system could not open or read a file, in words.
std::string system_reason(const Refusal& refusal) {
    // An error number of 0 means there is no system error to look up, so the refusal's own reason
    // is used.
    return refusal.error_number != 0 ? system_error_text(refusal.error_number) : refusal.reason;
}

}  // namespace

// Some refusals leave `name` out of their text, so a caller that needs the file identified must
// show it separately.
std::string refusal_text(const Refusal& refusal, std::string_view name) {
    switch (refusal.kind) {
        case RefusalKind::cannot_open: return file_text("could not open file '%s': %s", name, system_reason(refusal));
        case RefusalKind::cannot_read: return file_text("could not read file '%s': %s", name, system_reason(refusal));
        case RefusalKind::too_large: return file_text("could not read file '%s': file too large", name);
        case RefusalKind::corrupt_packed_data:
            return file_text("could not unpack file '%s': corrupt compressed data", name);
        case RefusalKind::not_gp3_data: return "not a gp3 data file";
        case RefusalKind::not_hotlap_or_saved_game: return "not a gp3 hotlap or saved game";
        case RefusalKind::truncated: {
            char text[128];
            std::snprintf(text, sizeof text,
                          "truncated hotlap or saved game: %d bytes of game data, at least %d needed",
                          static_cast<int>(refusal.length), static_cast<int>(refusal.needed));
            return text;
        }
    }
    return {};
}

// Fixed words for programs to read, apart from the sentences of refusal_text. The views point at
// string literals, so they stay valid after the call.
std::string_view refusal_code(RefusalKind kind) {
    switch (kind) {
        case RefusalKind::cannot_open: return "cannot_open";
        case RefusalKind::cannot_read: return "cannot_read";
        case RefusalKind::too_large: return "too_large";
        case RefusalKind::corrupt_packed_data: return "corrupt_packed_data";
        case RefusalKind::not_gp3_data: return "not_gp3_data";
        case RefusalKind::not_hotlap_or_saved_game: return "not_hotlap_or_saved_game";
        case RefusalKind::truncated: return "truncated";
    }
    return "other";
}

std::string report_end_text(const ReportFacts& report) {
    switch (report.end) {
        case ReportEnd::complete: return {};
        case ReportEnd::session_not_started: return "Session has not been started yet";
        case ReportEnd::player_car_not_found: return "Player's car not found";
        case ReportEnd::controller_log_past_image: return "Internal error! Error code 1";
        // Leaves the switch because this text needs numbers; the code below builds it.
        case ReportEnd::no_setup_stored: break;
    }
    // With no car in the report, the id is shown as 0.
    const std::uint32_t car_id = report.car ? report.car->car_id : 0;
    char text[80];
    std::snprintf(text, sizeof text, "No setup stored for car id %d at track %d", static_cast<int>(car_id),
                  static_cast<int>(report.session.track_index));
    return text;
}

std::string_view report_end_reason(ReportEnd end) {
    switch (end) {
        case ReportEnd::complete: return {};
        case ReportEnd::no_setup_stored: return "no_setup_stored";
        case ReportEnd::session_not_started: return "session_not_started";
        case ReportEnd::player_car_not_found: return "player_car_not_found";
        case ReportEnd::controller_log_past_image: return "controller_log_past_image";
    }
    return {};
}

// Two ends share "session_summary" because both stop the report at the same point, so the reason
// is needed to tell them apart.
std::string_view report_end_after(ReportEnd end) {
    switch (end) {
        case ReportEnd::complete: return {};
        case ReportEnd::no_setup_stored: return "setup_heading";
        case ReportEnd::session_not_started:
        case ReportEnd::player_car_not_found: return "session_summary";
        case ReportEnd::controller_log_past_image: return "car_summary";
    }
    return {};
}

// Tests in the same order as record_message, which keeps a record's status and message in
// agreement; change both together.
std::string_view record_status(const FileFacts& facts) {
    if (facts.ignored()) return "ignored";
    if (facts.refusal()) return "error";
    return facts.stopped() ? "stopped" : "reported";
}

std::string record_message(const FileFacts& facts, std::string_view name) {
    if (facts.ignored()) return std::string(kIgnoredMessage);
    if (const Refusal* refusal = facts.refusal()) return refusal_text(*refusal, name);
    return facts.stopped() ? std::string(kStoppedMessage) : std::string();
}

LapTimes hotlap_lap_shown(const HotlapTimes& times) {
    if (times.lap) return *times.lap;
    LapTimes none;
    // The largest 32-bit value marks a lap without a time; the other members keep their defaults.
    none.lap = 0xFFFFFFFFu;  // "-:--.---"
    return none;
}

}  // namespace pitwise
