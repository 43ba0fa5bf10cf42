// The rounds of a season, each ranked as the board ranks its files with the
// season's two reasons more (another track than the round's, a lap of an
// earlier round), and the entrants' places and points in each.
#include <map>
#include <utility>

#include "board/board_texts.hpp"
#include "pitwise/season.hpp"

namespace pitwise {
namespace {

// Where a lap was first entered: the round (1: the first) and its file.
struct FirstEntered {
    std::size_t round = 0;
    std::string file;
};

// The entries that no reason of their own or of the board's rules holds for:
// ranked, or left out for another lap only.
std::vector<bool> within_rules(const Board& board) {
    std::vector<bool> within(board.entries.size(), false);
    for (const TrackTable& track : board.tracks) {
        for (const RankedLap& lap : track.laps) within[lap.entry] = true;
    }
    for (const LeftOut& left_out : board.left_out) {
        switch (left_out.reason) {
            case LeftOutReason::another_round_track:
            case LeftOutReason::earlier_round_lap:
            case LeftOutReason::same_lap:
            case LeftOutReason::not_best: within[left_out.entry] = true; break;
            default: break;
        }
    }
    return within;
}

// The track most ranked laps are on; of equal counts the first in the
// board's order (the game's); none without a ranked lap.
std::optional<std::int32_t> busiest_track(const Board& board) {
    std::optional<std::int32_t> busiest;
    std::size_t most = 0;
    for (const TrackTable& track : board.tracks) {
        if (track.laps.size() > most) {
            most = track.laps.size();
            busiest = track.track_index;
        }
    }
    return busiest;
}

RoundBoard rank_round(SeasonRound round, std::size_t number, const SeasonRules& rules,
                      std::map<ImageDigest, FirstEntered>& entered) {
    RoundBoard result;
    result.name = std::move(round.name);
    result.board = rank_board(std::move(round.entries), rules.board);
    const std::vector<bool> within = within_rules(result.board);
    const std::vector<BoardEntry>& entries = result.board.entries;

    std::vector<LeftOut> set_aside;
    std::vector<bool> aside(entries.size(), false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!within[i] || !entries[i].image_digest) continue;
        const auto earlier = entered.find(*entries[i].image_digest);
        if (earlier == entered.end()) continue;
        LeftOut left_out;
        left_out.entry = i;
        left_out.reason = LeftOutReason::earlier_round_lap;
        left_out.earlier_round = earlier->second.round;
        left_out.earlier_file = earlier->second.file;
        set_aside.push_back(std::move(left_out));
        aside[i] = true;
    }
    if (!set_aside.empty()) result.board = rank_board(std::move(result.board.entries), rules.board, set_aside);

    if (rules.round_track) {
        result.track = busiest_track(result.board);
        if (result.track && result.board.tracks.size() > 1) {
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (!within[i] || aside[i] || entries[i].track_index == *result.track) continue;
                LeftOut left_out;
                left_out.entry = i;
                left_out.reason = LeftOutReason::another_round_track;
                left_out.round_track = *result.track;
                set_aside.push_back(std::move(left_out));
            }
            result.board = rank_board(std::move(result.board.entries), rules.board, set_aside);
                }
    }
    result.board.layout = std::move(round.layout);
    // A lap counts in the first round it is entered in, whatever its place there.
    for (std::size_t i = 0; i < result.board.entries.size(); ++i) {
        const BoardEntry& entry = result.board.entries[i];
        if (within[i] && entry.image_digest) entered.emplace(*entry.image_digest, FirstEntered{number, entry.file});
    }
    return result;
}

bool is_split_time(const BoardEntry& entry) {
    return entry.splits && is_time(entry.splits->split1) && entry.splits->split1 != 0;
}

// Each entrant's place and points in round `round`: a table per track (one
// with round_track), each scored on its own; an entrant on two tables has
// the better place and the points of both.
void score_round(const Board& board, std::size_t round, std::size_t round_count, const SeasonRules& rules,
                 std::map<std::string, std::size_t>& entrant_index, std::vector<Standing>& entrants) {
    for (const TrackTable& track : board.tracks) {
        std::optional<std::uint32_t> best_split;
        for (const RankedLap& lap : track.laps) {
            const BoardEntry& entry = board.entries.at(lap.entry);
            if (is_split_time(entry) && (!best_split || entry.splits->split1 < *best_split)) {
                best_split = entry.splits->split1;
            }
        }
        for (const RankedLap& lap : track.laps) {
            std::string entrant = season_entrant(board, lap);
            const auto [at, fresh] = entrant_index.emplace(entrant, entrants.size());
            if (fresh) {
                Standing standing;
                standing.entrant = std::move(entrant);
                standing.rounds.resize(round_count);
                entrants.push_back(std::move(standing));
            }
            RoundResult& result = entrants[at->second].rounds[round];
            const BoardEntry& entry = board.entries.at(lap.entry);
            std::uint32_t points = place_points(rules.points, lap.position);
            if (best_split && is_split_time(entry) && entry.splits->split1 == *best_split) points += rules.fastest_split;
            result.points = result.points.value_or(0) + points;
            result.place = result.place ? std::min(*result.place, lap.position) : lap.position;
        }
    }
}

}  // namespace

std::string season_entrant(const Board& board, const RankedLap& lap) { return board.entries.at(lap.entry).entrant; }

Season rank_season(std::vector<SeasonRound> rounds, const SeasonRules& rules) {
    Season season;
    season.rules = rules;
    std::map<ImageDigest, FirstEntered> entered;
    std::map<std::string, std::size_t> column_uses;
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        season.rounds.push_back(rank_round(std::move(rounds[r]), r + 1, rules, entered));
        RoundBoard& round = season.rounds.back();
        std::string column = season_column_name(round.name, r + 1);
        const std::size_t uses = ++column_uses[column];
        if (uses > 1) column = joined({column, "_", std::to_string(uses)});
        round.column_name = std::move(column);
    }
    std::map<std::string, std::size_t> entrant_index;
    std::vector<Standing> entrants;
    for (std::size_t r = 0; r < season.rounds.size(); ++r) {
        score_round(season.rounds[r].board, r, season.rounds.size(), rules, entrant_index, entrants);
    }
    season.standings = rank_standings(std::move(entrants), rules.drop);
    return season;
}

}  // namespace pitwise
