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
    // Bit i of the mask stands for kAidNames[i], so 0x03 lists the first two names and 0 gives an
    // empty text. Bits past the end of kAidNames are ignored.
    for (std::size_t i = 0; i < kAidNames.size(); ++i) {
        if ((aids & (1u << i)) == 0) continue;
        if (!text.empty()) text += ", ";
        text += 'F';
        // One character is enough for the key number only while kAidNames has at most nine
        // entries: index 0 gives '1' and index 8 gives '9'.
        text += static_cast<char>('1' + i);
        text += ' ';
        text += kAidNames[i];
    }
    return text;
}

// Taking away 1 and masking clears the lowest set bit, so what remains tells whether there was a
// second one: 5 & 4 is 4, so true; 4 & 3 is 0, so false. Zero gives false as well.
bool several(std::uint8_t bits) { return (bits & (bits - 1)) != 0; }

// The folder part of a relative name, '/' between folders; empty for none.
std::string folder_of(std::string_view relative) {
    // Both separators count and the last one of either kind cuts off the file's own name, so
    // "a/b/c.gp3" leaves "a/b".
    const std::size_t last = relative.find_last_of("/\\");
    return last == std::string_view::npos ? std::string() : file_text(relative.substr(0, last));
}

// "not this driver's best (a.gp3 is)", or without the file's name when the
// board shows none.
std::string naming(const Board& board, std::string_view format, std::string_view bare, std::size_t counted) {
    // The index must be that of an entry of this same board; at() throws std::out_of_range for any
    // other.
    const std::string file = board_file_text(board, board.entries.at(counted).file);
    return file.empty() ? std::string(bare) : filled(format, {file});
}

}  // namespace

// The entry supplies what was read from the file, and left_out supplies what the ranking or the
// caller decided about it. Both must belong to the given board, since left_out.entry is an index
// into its entries.
std::string left_out_text(const Board& board, const LeftOut& left_out) {
    const BoardEntry& entry = board.entries.at(left_out.entry);
    switch (left_out.reason) {
        case LeftOutReason::cannot_be_read: return filled("cannot be read: %s", {utf8_or_latin1(entry.message)});
        case LeftOutReason::not_gp3_file: return entry.message;
        case LeftOutReason::implausible: return "implausible lap times";
        case LeftOutReason::not_entrant: {
            // An entry without a driver's name still gets its line, with nothing after "driver".
            const std::string driver = latin1_to_utf8(entry.driver.value_or(""));
            const std::string folder = folder_of(entry.relative);
            if (folder.empty()) return filled("not on the entrants list (driver %s)", {driver});
            return filled("not on the entrants list (driver %s, folder %s)", {driver, folder});
        }
        case LeftOutReason::rule_not_met: return filled("rule not met: %s", {entry.rule_not_met});
        case LeftOutReason::cut_short:
            return "cut short or damaged: the controller log runs past the end of the game data";
        case LeftOutReason::checksum_mismatch: return "checksum mismatch: changed or damaged since the game wrote it";
        case LeftOutReason::not_a_hotlap: return "not a hotlap: a saved game";
        case LeftOutReason::no_lap_time: return "no lap time";
        case LeftOutReason::another_track: return filled("another track (%s)", {track_text(entry.track_index)});
        case LeftOutReason::another_release: return filled("another release (%s)", {release_text(entry.release)});
        case LeftOutReason::aid_not_allowed:
            // The mask is what rank_board found in use but not allowed. Aids that were not read
            // count there as 0xFF, so such a file is listed with every named aid the rules forbid.
            return filled(several(left_out.aids_not_allowed) ? "aids not allowed (%s)" : "aid not allowed (%s)",
                          {aid_names(left_out.aids_not_allowed)});
        case LeftOutReason::another_round_track:
            // The track named here comes from the verdict, not from the entry as for another_track
            // above.
            return filled("another track than this round's (%s)", {track_text(left_out.round_track)});
        // rank_board never makes this verdict itself; it takes it from the set_aside list. The
        // other file is therefore given by earlier_file and not by an index in counted.
        case LeftOutReason::earlier_round_lap: {
            const std::string round = std::to_string(left_out.earlier_round);
            const std::string file = board_file_text(board, left_out.earlier_file);
            if (file.empty()) return filled("same lap as round %s's file", {round});
            return filled("same lap as round %s's %s", {round, file});
        }
        case LeftOutReason::same_lap: return naming(board, "same lap as %s", "same lap as another file", left_out.counted);
        case LeftOutReason::not_best:
            // rank_board sets equal_lap when both times are the same to the millisecond. The file
            // named first then counts, so "not this driver's best" would be untrue of the other
            // one.
            if (left_out.equal_lap) {
                return naming(board, "an equal lap of this driver's counts (%s)", "an equal lap of this driver's counts",
                              left_out.counted);
            }
            return naming(board, "not this driver's best (%s is)", "not this driver's best", left_out.counted);
    }
    // Reached only with a value that no case names. The switch has no default, which lets a
    // compiler warn when a new reason has no text here.
    return {};
}

// Each code is spelled as its enumerator and stays free of the wording above, so the sentences can
// change without changing the codes. The views point to string literals and so remain valid.
std::string_view left_out_code(LeftOutReason reason) {
    switch (reason) {
        case LeftOutReason::cannot_be_read: return "cannot_be_read";
        case LeftOutReason::not_gp3_file: return "not_gp3_file";
        case LeftOutReason::implausible: return "implausible";
        case LeftOutReason::not_entrant: return "not_entrant";
        case LeftOutReason::rule_not_met: return "rule_not_met";
        case LeftOutReason::cut_short: return "cut_short";
        case LeftOutReason::checksum_mismatch: return "checksum_mismatch";
        case LeftOutReason::not_a_hotlap: return "not_a_hotlap";
        case LeftOutReason::no_lap_time: return "no_lap_time";
        case LeftOutReason::another_track: return "another_track";
        case LeftOutReason::another_release: return "another_release";
        case LeftOutReason::aid_not_allowed: return "aid_not_allowed";
        case LeftOutReason::earlier_round_lap: return "earlier_round_lap";
        case LeftOutReason::another_round_track: return "another_round_track";
        case LeftOutReason::same_lap: return "same_lap";
        case LeftOutReason::not_best: return "not_best";
    }
    return {};
}

}  // namespace pitwise
