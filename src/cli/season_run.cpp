/*
 * Reads each folder named as a round of its own, gathers the rounds in the order given, then ranks
 * and writes the season in one go. Nothing is ranked before the last round is read, and a round
 * that could not be read shows only in the final status.
 */
#include "cli/season_run.hpp"

#include <string>
#include <utility>

#include "pitwise/season.hpp"

namespace pitwise {
namespace {

constexpr int kStatusRoundMissing = 1;

SeasonForm season_form(OutputMode mode) {
    switch (mode) {
        case OutputMode::text: break;
        case OutputMode::json: return SeasonForm::json_lines;
        case OutputMode::csv: return SeasonForm::csv;
        case OutputMode::markdown: return SeasonForm::markdown;
        case OutputMode::html: return SeasonForm::html;
        case OutputMode::bbcode: return SeasonForm::bbcode;
    }
    return SeasonForm::text;
}

}  // namespace

int run_season(const std::vector<Argument>& arguments, const Options& options, DriverContext& context) {
    Options round_options = options;
    round_options.recursive = true;  // a round is a folder, read as --board -r reads it
    BoardReading reading;
    std::vector<SeasonRound> rounds;
    bool round_missing = false;
    for (const std::size_t index : options.files) {
        const std::string& folder = arguments[index].text;
        // One folder at a time, so that the entries read belong to this round alone.
        round_options.files = {index};
        // The call stands left of the ||, so that a round is still read after an earlier one was
        // missing.
        round_missing = read_board_files(arguments, round_options, reading, context) || round_missing;
        SeasonRound round;
        round.name = round_name(folder, context.folders.separator);
        round.entries = std::move(reading.entries);
        round.layout = board_layout(options, reading.notes.passed_over, context);
        round.layout.title.clear();  // the season's title heads the page; each round has its own heading
        rounds.push_back(std::move(round));
        // A vector moved from has no promised content, so it is emptied before the next round; the
        // count of files passed over starts again too, as each layout reports its own round's.
        reading.entries.clear();
        reading.notes.passed_over = 0;
    }
    SeasonRules rules = options.season_rules;
    // The board's rules are copied into the season's, so that the ranking has both in one object.
    rules.board = options.rules;
    write_season(context.out, rank_season(std::move(rounds), rules), season_form(options.mode),
                 SeasonWriting{options.title, options.with_rounds});
    return finish_run(context, round_missing ? kStatusRoundMissing : 0);
}

}  // namespace pitwise
