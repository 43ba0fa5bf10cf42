// The ranking: each file's one place on the board, its reasons checked in
// the order that include/pitwise/board.hpp gives.
#include <algorithm>
#include <map>
#include <utility>

#include "base/text_encoding.hpp"
#include "pitwise/board.hpp"

namespace pitwise {
namespace {

constexpr std::int32_t kTrackCount = 16;

// The reason of an entry that holds on its own or by the rules; none for a
// lap the board may rank.
std::optional<LeftOut> reason_alone(const BoardEntry& entry, std::size_t index, const BoardRules& rules) {
    LeftOut out;
    out.entry = index;
    switch (entry.kind) {
        case EntryKind::unreadable: out.reason = LeftOutReason::cannot_be_read; return out;
        case EntryKind::cut_short: out.reason = LeftOutReason::cut_short; return out;
        case EntryKind::checksum_mismatch: out.reason = LeftOutReason::checksum_mismatch; return out;
        case EntryKind::saved_game: out.reason = LeftOutReason::not_a_hotlap; return out;
        case EntryKind::no_lap_time: out.reason = LeftOutReason::no_lap_time; return out;
        case EntryKind::implausible: out.reason = LeftOutReason::implausible; return out;
        case EntryKind::not_gp3_file: out.reason = LeftOutReason::not_gp3_file; return out;
        case EntryKind::hotlap: break;
    }
    if (!entry.lap_ms) {  // an entry made by hand may lack what board_entry always gives a hotlap
        out.reason = LeftOutReason::no_lap_time;
        return out;
    }
    if (!entrant_of(entry, rules)) {
        out.reason = LeftOutReason::not_entrant;
        return out;
    }
    if (rules.track_index && entry.track_index != *rules.track_index) {
        out.reason = LeftOutReason::another_track;
        return out;
    }
    if (rules.release && entry.release != *rules.release) {
        out.reason = LeftOutReason::another_release;
        return out;
    }
    // Aids that were not read cannot be shown to be off.
    const std::uint8_t forbidden = static_cast<std::uint8_t>(entry.aids_in_use.value_or(0xFF) & ~rules.allowed_aids);
    if (forbidden != 0) {
        out.reason = LeftOutReason::aid_not_allowed;
        out.aids_not_allowed = forbidden;
        return out;
    }
    if (!entry.rule_not_met.empty()) {
        out.reason = LeftOutReason::rule_not_met;
        return out;
    }
    return std::nullopt;
}

// An entry left out for another entry, which counts instead.
LeftOut left_for_other(std::size_t entry, LeftOutReason reason, std::size_t counted) {
    LeftOut out;
    out.entry = entry;
    out.reason = reason;
    out.counted = counted;
    return out;
}

// An entrant's laps on one track compete with each other.
std::pair<std::int32_t, std::string> entrant_key(const BoardEntry& entry) {
    return {entry.track_index, entry.entrant};
}

// The compared names that come from more than one first-level folder.
std::vector<NameCheck> name_checks(const std::vector<BoardEntry>& entries) {
    std::map<std::string, std::vector<std::string>> folders_of;
    for (const BoardEntry& entry : entries) {
        if (!entry.driver) continue;
        const std::string folder = first_folder(entry);
        if (folder.empty()) continue;
        std::vector<std::string>& folders = folders_of[compared_name(latin1_to_utf8(*entry.driver))];
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    std::vector<NameCheck> checks;
    for (auto& [name, folders] : folders_of) {
        if (folders.size() > 1) checks.push_back(NameCheck{name, std::move(folders)});
    }
    return checks;
}

// The game's tracks in their order, then other indices in theirs.
bool track_order(std::int32_t a, std::int32_t b) {
    const bool a_other = a < 0 || a >= kTrackCount;
    const bool b_other = b < 0 || b >= kTrackCount;
    return a_other != b_other ? b_other : a < b;
}

}  // namespace

Board rank_board(std::vector<BoardEntry> entries, const BoardRules& rules) {
    return rank_board(std::move(entries), rules, {});
}

Board rank_board(std::vector<BoardEntry> entries, const BoardRules& rules, const std::vector<LeftOut>& set_aside) {
    Board board;
    board.entries = std::move(entries);
    board.rules = rules;
    for (BoardEntry& entry : board.entries) {
        if (entry.driver) entry.entrant = entrant_of(entry, rules).value_or(std::string());
    }
    board.name_checks = name_checks(board.entries);
    const std::vector<BoardEntry>& all = board.entries;

    std::vector<std::optional<LeftOut>> verdicts(all.size());
    std::vector<const LeftOut*> aside(all.size(), nullptr);
    for (const LeftOut& verdict : set_aside) {
        if (verdict.entry < all.size()) aside[verdict.entry] = &verdict;
    }
    std::map<ImageDigest, std::size_t> first_of_image;
    std::map<std::pair<std::int32_t, std::string>, std::size_t> best_of_driver;  // by track and entrant
    for (std::size_t i = 0; i < all.size(); ++i) {
        verdicts[i] = reason_alone(all[i], i, rules);
        if (!verdicts[i] && aside[i] != nullptr) verdicts[i] = *aside[i];
        if (verdicts[i]) continue;
        if (all[i].image_digest) {
            const auto [first, fresh] = first_of_image.emplace(*all[i].image_digest, i);
            if (!fresh) {
                verdicts[i] = left_for_other(i, LeftOutReason::same_lap, first->second);
                continue;
            }
        }
        const auto [best, fresh] = best_of_driver.emplace(entrant_key(all[i]), i);
        if (!fresh && *all[i].lap_ms < *all[best->second].lap_ms) best->second = i;
    }

    std::map<std::int32_t, std::vector<std::size_t>, bool (*)(std::int32_t, std::int32_t)> by_track(track_order);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (verdicts[i]) continue;
        const std::size_t best = best_of_driver.at(entrant_key(all[i]));
        if (best != i) {
            verdicts[i] = left_for_other(i, LeftOutReason::not_best, best);
            verdicts[i]->equal_lap = *all[i].lap_ms == *all[best].lap_ms;
        }
        else by_track[all[i].track_index].push_back(i);
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (verdicts[i]) board.left_out.push_back(*verdicts[i]);
    }
    // Problems first, in the order of the reasons; each reason's files in the order named.
    std::stable_sort(board.left_out.begin(), board.left_out.end(),
                     [](const LeftOut& a, const LeftOut& b) { return a.reason < b.reason; });

    for (auto& [track, laps] : by_track) {
        // Entries are in the order named, so a stable sort keeps equal times in that order.
        std::stable_sort(laps.begin(), laps.end(),
                         [&](std::size_t a, std::size_t b) { return *all[a].lap_ms < *all[b].lap_ms; });
        TrackTable table;
        table.track_index = track;
        const std::uint32_t leader = *all[laps.front()].lap_ms;
        for (std::size_t k = 0; k < laps.size(); ++k) {
            const std::uint32_t lap = *all[laps[k]].lap_ms;
            const bool tied = k > 0 && lap == *all[laps[k - 1]].lap_ms;
            const std::uint32_t position = tied ? table.laps.back().position : static_cast<std::uint32_t>(k + 1);
            table.laps.push_back(RankedLap{laps[k], position, lap - leader});
        }
        board.tracks.push_back(std::move(table));
    }
    return board;
}

}  // namespace pitwise
