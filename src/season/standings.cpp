// The standings' arithmetic: points of a place, drops, totals, countback.
#include <algorithm>
#include <numeric>

#include "pitwise/season.hpp"

namespace pitwise {
namespace {

// Marks the rounds that do not count and sums the others.
void apply_drops(Standing& standing, std::size_t drop) {
    const std::size_t rounds = standing.rounds.size();
    const std::size_t counted = rounds > drop ? rounds - drop : std::min<std::size_t>(rounds, 1);
    std::vector<std::size_t> order(rounds);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The first to go: no lap, then the fewest points; of equal points the earlier round.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const RoundResult& x = standing.rounds[a];
        const RoundResult& y = standing.rounds[b];
        if (x.points.has_value() != y.points.has_value()) return !x.points.has_value();
        return x.points.value_or(0) < y.points.value_or(0);
    });
    standing.points = 0;
    for (std::size_t k = 0; k < rounds; ++k) {
        RoundResult& result = standing.rounds[order[k]];
        result.dropped = k < rounds - counted && result.points.has_value();
        if (k >= rounds - counted) standing.points += result.points.value_or(0);
    }
}

// Every place the entrant took, best first.
std::vector<std::uint32_t> places_of(const Standing& standing) {
    std::vector<std::uint32_t> places;
    for (const RoundResult& result : standing.rounds) {
        if (result.place) places.push_back(*result.place);
    }
    std::sort(places.begin(), places.end());
    return places;
}

struct Ranked {
    Standing standing;
    std::vector<std::uint32_t> places;
};

// -1 when a is ahead of b, 1 when b is ahead, 0 when they share the position.
int compare(const Ranked& a, const Ranked& b) {
    if (a.standing.points != b.standing.points) return a.standing.points > b.standing.points ? -1 : 1;
    // Countback: at the first difference of the sorted places the better one
    // means more of that place; a list that goes on holds one place more.
    for (std::size_t i = 0; i < a.places.size() || i < b.places.size(); ++i) {
        if (i == a.places.size()) return 1;
        if (i == b.places.size()) return -1;
        if (a.places[i] != b.places[i]) return a.places[i] < b.places[i] ? -1 : 1;
    }
    const auto last = [](const Ranked& r) {
        return r.standing.rounds.empty() ? std::nullopt : r.standing.rounds.back().place;
    };
    const std::optional<std::uint32_t> x = last(a), y = last(b);
    if (x != y) {
        if (!y) return -1;
        if (!x) return 1;
        return *x < *y ? -1 : 1;
    }
    return 0;
}

}  // namespace

std::uint32_t place_points(const std::vector<std::uint32_t>& points, std::uint32_t place) {
    return place >= 1 && place <= points.size() ? points[place - 1] : 0;
}

std::vector<Standing> rank_standings(std::vector<Standing> entrants, std::size_t drop) {
    std::vector<Ranked> ranked;
    ranked.reserve(entrants.size());
    for (Standing& standing : entrants) {
        apply_drops(standing, drop);
        std::vector<std::uint32_t> places = places_of(standing);
        ranked.push_back({std::move(standing), std::move(places)});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return compare(a, b) < 0; });
    for (std::size_t k = 0; k < ranked.size(); ++k) {
        const bool shared = k > 0 && compare(ranked[k - 1], ranked[k]) == 0;
        ranked[k].standing.position = shared ? ranked[k - 1].standing.position : static_cast<std::uint32_t>(k + 1);
    }
    std::vector<Standing> standings;
    standings.reserve(ranked.size());
    for (Ranked& r : ranked) standings.push_back(std::move(r.standing));
    return standings;
}

}  // namespace pitwise
