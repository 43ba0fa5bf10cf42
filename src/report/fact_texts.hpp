// The texts of values that the text report, the JSON and CSV records and the
// board all show the same way: each written once, here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pitwise/facts.hpp"

namespace pitwise {

// "1.13": the release in hundredths, two decimals.
std::string release_text(std::int32_t release);
// "25.6": frames per second, one decimal ("inf" for a divisor of 0).
std::string frame_rate_text(double frame_rate);
// "R53.500:46.500F": the rear and front weight percentages.
std::string balance_text(const SetupFacts& setup);
// The anti-roll bars: "05500" and "0550", or "?????" and "????" past the table.
std::string arb_front_text(const SetupFacts& setup);
std::string arb_rear_text(const SetupFacts& setup);
// One wheel's seven values as the report shows them: "12/3/4/05/06/0070/3.5".
std::string wheel_text(const SetupFacts& setup, std::size_t wheel);
void append_wheel_text(std::string& out, const SetupFacts& setup, std::size_t wheel);
// "50%, 30%", and ", ..." past the four stored.
std::string stop_percents_text(const PitStrategy& pit);
// A session's minutes left, in hex as the report shows it.
std::string time_left_text(const TimedSession& timed);

// The one text of a refused file; `name` is the file's name as given.
std::string refusal_text(const Refusal& refusal, std::string_view name);

// The line the text report ends with when it ends early, without its
// indent: "Session has not been started yet", "Player's car not found",
// "No setup stored for car id 3 at track 7", or the internal error's
// "Internal error! Error code 1"; empty for a whole report.
std::string report_end_text(const ReportFacts& report);
// "session_not_started", "player_car_not_found", "controller_log_past_image",
// "no_setup_stored", or empty for a whole report.
std::string_view report_end_reason(ReportEnd end);
// The section after which the report ends: "session_summary", "car_summary"
// or "setup_heading"; empty for a whole report.
std::string_view report_end_after(ReportEnd end);

// The status word of a file in the records: "reported", "error", "ignored"
// or "stopped" (the text report stops the run at it).
std::string_view record_status(const FileFacts& facts);
// The record's message: the refusal of a refused file, a plain sentence for
// an ignored or a stopped one, empty for a reported one.
std::string record_message(const FileFacts& facts, std::string_view name);

// A hotlap's lap as the report shows it: its times, or no time at all when
// no record holds the lap.
LapTimes hotlap_lap_shown(const HotlapTimes& times);

}  // namespace pitwise
