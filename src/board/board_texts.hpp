// The texts of the board that more than one of its forms shows: the aids,
// the gap, a track's title, the rules, and names made safe to show.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "pitwise/board.hpp"
#include "report/time_text.hpp"  // gap_text

namespace pitwise {

// "F1 F2" for the aids in use (bit i: aid F(i+1)), "none" when none is;
// empty when the aids were not read.
std::string aids_text(const std::optional<std::uint8_t>& aids);

// The aids in use as the tables people read show them: "F1 F2+", each aid
// the controller log shows in use marked "+" (kAidsKey), "none" when none is.
std::string shown_aids_text(std::uint8_t in_use, std::uint8_t logged);
inline constexpr std::string_view kAidsKey =
    "Aids: F1 switched on in the file; F1+ used, as its controller log shows";

// The game's tracks: index 0 to 15.
inline constexpr std::int32_t kTrackCount = 16;

// The track's name as the tool prints it, in UTF-8 ("???" outside the game's tracks).
std::string track_text(std::int32_t index);
// A track table's title: its name, with the index for a track outside the
// game's sixteen ("??? (track 99)"), so that two such tables differ.
std::string track_title(std::int32_t index);

// A file's name as given, in UTF-8 (bytes that are not UTF-8 read as ISO 8859-1).
std::string file_text(std::string_view name);
// A file's name as the board shows it (BoardLayout::file_names): as given,
// its last part only, or empty.
std::string board_file_text(const Board& board, std::string_view name);

// The lap time as the board shows it: "1:45.337", with a "*" when it is the
// file's fastest lap (its first lap set holds no time); empty without a lap.
std::string lap_text(const BoardEntry& entry);
// What the "*" means, under a table that holds one.
inline constexpr std::string_view kFastestLapNote =
    "* the file's first lap set holds no time: its fastest lap is ranked";

// "Rules: track Monza; release 1.13; aids allowed: F2, F6; level=Ace",
// "Rules: every aid allowed" without rules.
std::string rules_text(const BoardRules& rules);

// The pieces one after the other.
std::string joined(std::initializer_list<std::string_view> pieces);
// `format` with each "%s" replaced by the next of `values`, as they are
// (a value is never read as a format): the messages keep their whole text in
// one literal, as the documentation lists them.
std::string filled(std::string_view format, std::initializer_list<std::string_view> values);

// UTF-8 text for a table a person reads: control characters (C0, DEL and
// C1), which would break a line or a table, shown as "?".
std::string shown_text(std::string_view utf8);
// The number of characters of UTF-8 text: its width in an aligned table.
std::size_t text_width(std::string_view utf8);

}  // namespace pitwise
