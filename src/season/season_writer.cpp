// The season's forms: the CSV and JSON Lines of the standings, one record
// per entrant, and the forms people read, which put the standings and each
// round's board on one page through the board's own forms.
#include <algorithm>
#include <string>

#include "board/board_forms.hpp"
#include "board/board_texts.hpp"
#include "report/csv_text.hpp"
#include "report/json_text.hpp"
#include "season/season_table.hpp"

namespace pitwise {
namespace {

// Turns a ranked season into one of six written forms. write_season picks the path: CSV and JSON
// Lines both take their columns from season_columns, so the two agree in names and order, while
// text, Markdown, BBCode and HTML share write_page and differ in the PageForm handed to it. No
// points or positions are worked out here; the entrants are written in the order the standings
// hold them. Output goes straight to the sink, so the order of the calls is the order of the page.
constexpr std::string_view kDefaultPageTitle = "Season standings";

void write_csv(OutputSink& out, const Season& season) {
    const std::vector<SeasonColumn> columns = season_columns(season);
    // These are views into the names held by `columns`, which must therefore stay alive and
    // unchanged until the header is written.
    std::vector<std::string_view> names;
    for (const SeasonColumn& column : columns) names.push_back(column.name);
    out.write(csv_header_row(names));
    for (const Standing& standing : season.standings) {
        std::string line;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) line.push_back(',');
            const SeasonCell cell = columns[i].cell(standing, columns[i].round);
            // Only text goes through csv_text_cell first; digits, "true" or "false" and the empty
            // cell go in as they stand.
            append_csv_field(line, cell.kind == CellKind::text ? csv_text_cell(cell.text) : cell.text);
        }
        line += "\r\n";
        out.write(line);
    }
}

// A season without entrants writes nothing at all here, whereas the CSV still has its header row.
void write_json_lines(OutputSink& out, const Season& season) {
    const std::vector<SeasonColumn> columns = season_columns(season);
    for (const Standing& standing : season.standings) {
        std::string line;
        JsonBuilder json(line);
        json.begin_object();
        for (const SeasonColumn& column : columns) {
            const SeasonCell cell = column.cell(standing, column.round);
            json.key(column.name);
            switch (cell.kind) {
                // An absent value keeps its key, so all records of a season have the same keys.
                case CellKind::empty: json.null(); break;
                // The number comes from `number`, while the CSV takes the digits in `text`: a
                // column's cell function has to fill both alike.
                case CellKind::number: json.integer(cell.number); break;
                case CellKind::text: json.string(cell.text); break;
                // A boolean has no member of its own in SeasonCell; any text but "true" would be
                // written as false.
                case CellKind::boolean: json.boolean(cell.text == "true"); break;
            }
        }
        json.end_object();
        line.push_back('\n');
        out.write(line);
    }
}

// "Round 2: week2 (Monza)".
std::string round_heading(const RoundBoard& round, std::size_t number) {
    std::string text = joined({"Round ", std::to_string(number), ": ", shown_text(file_text(round.name))});
    if (round.track) text += joined({" (", shown_text(track_title(*round.track)), ")"});
    return text;
}

// `titled`: the page's start has written the title already (HTML).
void write_page(OutputSink& out, const Season& season, const PageForm& form, const SeasonWriting& writing,
                bool titled = false) {
    const SectionForm& sections = form.sections;
    bool first = true;
    // The separator goes before a section, not after it, so an optional part that is left out
    // leaves no stray separator and the page does not end with one.
    const auto next_section = [&] {
        if (!first) out.write(sections.between);
        first = false;
    };
    if (!writing.title.empty() && !titled) {
        next_section();
        out.write(form.heading(shown_text(file_text(writing.title))));
    }
    if (const std::string rules = rules_text(season.rules.board); !rules.empty()) {
        next_section();
        out.write(sections.paragraph(rules));
    }
    next_section();
    out.write(sections.paragraph(season_rules_text(season.rules)));
    next_section();
    if (season.standings.empty()) {
        out.write(sections.paragraph(kNothingRanked));
    } else {
        const std::vector<std::string> headings = round_headings(season);
        sections.table(out, standings_display(season, headings));
        // apply_drops marks a round as dropped only when it has points, so a season whose drops
        // all fell on rounds without a lap gets no note.
        const bool any_dropped = std::any_of(season.standings.begin(), season.standings.end(), [](const Standing& s) {
            return std::any_of(s.rounds.begin(), s.rounds.end(), [](const RoundResult& r) { return r.dropped; });
        });
        if (any_dropped) {
            next_section();  // apart from the table, which a Markdown line right under it would join
            out.write(sections.paragraph(kDroppedNote));
        }
    }
    if (!writing.with_rounds) return;
    for (std::size_t r = 0; r < season.rounds.size(); ++r) {
        next_section();
        out.write(form.heading(round_heading(season.rounds[r], r + 1)));
        // Heading and board are one round's section, but still need the separator between them.
        out.write(sections.between);
        write_sections(out, season.rounds[r].board, sections);
    }
}

}  // namespace

void write_season(OutputSink& out, const Season& season, SeasonForm form, const SeasonWriting& writing) {
    switch (form) {
        case SeasonForm::csv: write_csv(out, season); return;
        case SeasonForm::json_lines: write_json_lines(out, season); return;
        case SeasonForm::text: write_page(out, season, text_page_form(), writing); return;
        case SeasonForm::markdown: write_page(out, season, markdown_page_form(), writing); return;
        case SeasonForm::bbcode: write_page(out, season, bbcode_page_form(), writing); return;
        case SeasonForm::html: {
            // An HTML page needs a title even when none was given; the other forms just leave the
            // heading out.
            const std::string title =
                writing.title.empty() ? std::string(kDefaultPageTitle) : shown_text(file_text(writing.title));
            write_html_page_start(out, title);
            write_page(out, season, html_page_form(), writing, true);
            write_html_page_end(out);
            return;
        }
    }
}

}  // namespace pitwise
