// Why a file is not on the board, in words a driver understands.
#include <string>

#include "board/board_texts.hpp"
#include "base/text_encoding.hpp"
#include "pitwise/board.hpp"
#include "report/fact_texts.hpp"

namespace pitwise {
namespace {

// "F1 Auto Brake, F2 Auto Gear".
std::string aid_names(std::uint8_t aids) {
    std::string text;
    for (std::size_t i = 0; i < kAidNames.size(); ++i) {
        if ((aids & (1u << i)) == 0) continue;
        if (!text.empty()) text += ", ";
        text += 'F';
        text += static_cast<char>('1' + i);
        text += ' ';
        text += kAidNames[i];
    }
    return text;
}

bool several(std::uint8_t bits) { return (bits & (bits - 1)) != 0; }

}  // namespace

std::string left_out_text(const Board& board, const LeftOut& left_out) {
    const BoardEntry& entry = board.entries.at(left_out.entry);
    switch (left_out.reason) {
        case LeftOutReason::cannot_be_read: return filled("cannot be read: %s", {utf8_or_latin1(entry.message)});
        case LeftOutReason::cut_short:
            return "cut short or damaged: the controller log runs past the end of the game data";
        case LeftOutReason::checksum_mismatch: return "checksum mismatch: changed or damaged since the game wrote it";
        case LeftOutReason::not_a_hotlap: return "not a hotlap: a saved game";
        case LeftOutReason::no_lap_time: return "no lap time";
        case LeftOutReason::another_track: return filled("another track (%s)", {track_text(entry.track_index)});
        case LeftOutReason::another_release: return filled("another release (%s)", {release_text(entry.release)});
        case LeftOutReason::aid_not_allowed:
            return filled(several(left_out.aids_not_allowed) ? "aids not allowed (%s)" : "aid not allowed (%s)",
                          {aid_names(left_out.aids_not_allowed)});
        case LeftOutReason::another_round_track:
            return filled("another track than this round's (%s)", {track_text(left_out.round_track)});
        case LeftOutReason::earlier_round_lap:
            return filled("same lap as round %s's %s",
                          {std::to_string(left_out.earlier_round), file_text(left_out.earlier_file)});
        case LeftOutReason::same_lap: return filled("same lap as %s", {file_text(board.entries.at(left_out.counted).file)});
        case LeftOutReason::not_best:
            return filled("not this driver's best (%s is)", {file_text(board.entries.at(left_out.counted).file)});
    }
    return {};
}

std::string_view left_out_code(LeftOutReason reason) {
    switch (reason) {
        case LeftOutReason::cannot_be_read: return "cannot_be_read";
        case LeftOutReason::cut_short: return "cut_short";
        case LeftOutReason::checksum_mismatch: return "checksum_mismatch";
        case LeftOutReason::not_a_hotlap: return "not_a_hotlap";
        case LeftOutReason::no_lap_time: return "no_lap_time";
        case LeftOutReason::another_track: return "another_track";
        case LeftOutReason::another_release: return "another_release";
        case LeftOutReason::aid_not_allowed: return "aid_not_allowed";
        case LeftOutReason::another_round_track: return "another_round_track";
        case LeftOutReason::earlier_round_lap: return "earlier_round_lap";
        case LeftOutReason::same_lap: return "same_lap";
        case LeftOutReason::not_best: return "not_best";
    }
    return {};
}

}  // namespace pitwise
