/*
 * Writes the results of a run of files in one chosen form. A caller makes one write_results_start,
 * one write_results_file for each file and one write_results_end, all with the same form, since
 * nothing is remembered between the calls. CSV and JSON Lines have writers of their own; the other
 * forms share field_table and differ only in the markup put around it. A file without a field gets
 * a line with the reason in place of its cars. write_results_view_json stands apart from that
 * sequence and writes a single file's table as one JSON value.
 */
#include <string>
#include <vector>

#include "base/text_encoding.hpp"
#include "board/board_forms.hpp"
#include "board/board_texts.hpp"
#include "report/csv_text.hpp"
#include "report/fact_texts.hpp"
#include "report/field_texts.hpp"
#include "report/json_text.hpp"
#include "pitwise/results.hpp"
#include "results/results_columns.hpp"

namespace pitwise {
namespace {

// Used for an HTML page only; the other forms leave an empty title out.
constexpr char kDefaultPageTitle[] = "Results";  // an array: read-only data, nothing to relocate

// "Race at Monza, GP3 1.13, lap 12 of 53"
std::string session_text(const SessionFacts& s) {
    std::string text = joined({latin1_to_utf8(s.session_name), " at ", track_text(s.track_index), ", GP3 ",
                               release_text(s.release)});
    // Only a session with race facts has a lap count; for others the text ends with the release.
    if (s.race) {
        text += filled(", lap %s of %s", {std::to_string(s.race->laps_done), std::to_string(s.race->laps_total)});
    }
    return text;
}

// The line in place of a table: why a file has no field.
std::string no_field_line(const FileFacts& facts, std::string_view name) {
    // Call this only when the field is missing. No report at all gives the record's own message,
    // which may be in either encoding; a report without a field gives the fixed hotlap line, and
    // so would a report that has one.
    const ReportFacts* report = facts.report();
    if (report == nullptr) return utf8_or_latin1(record_message(facts, name));
    return std::string(kHotlapNoField);
}

// The report must have a field, as it is dereferenced unchecked. Rows follow the order of the
// field's cars, one for each, and write_results_view_json relies on that for its row indexes.
DisplayTable field_table(std::string_view name, const ReportFacts& report) {
    DisplayTable table;
    table.title = shown_text(joined({file_text(name), ": ", session_text(report.session)}));
    const std::span<const ResultsColumn> columns = results_columns();
    for (const ResultsColumn& column : columns) {
        // The same heading test picks the cells below; if the two differed, cells would slide
        // under the wrong heading. "Race time" is kept, race_time_ms is not.
        if (!column.heading_view().empty()) table.columns.push_back({column.heading_view(), column.numeric});
    }
    for (const FieldCar& car : report.field->cars) {
        std::vector<std::string>& row = table.rows.emplace_back();
        for (const ResultsColumn& column : columns) {
            // An empty cell is pushed as well, so that later cells stay in their columns.
            if (!column.heading_view().empty()) row.push_back(shown_text(results_shown(column, car)));
        }
    }
    return table;
}

// What a form that people read writes its own way: a switch on the form for
// each part, no table of pointers.
std::string_view between_files(ResultsForm form) { return form == ResultsForm::html ? "" : "\n"; }

// The heading above everything (not for HTML: the page's title holds it).
std::string title_text(ResultsForm form, std::string_view t) {
    // HTML, CSV and JSON Lines do not come here, as write_results_start deals with them first. The
    // default is the plain form.
    switch (form) {
        case ResultsForm::markdown: return joined({"# ", markdown_escaped(t), "\n\n"});
        case ResultsForm::bbcode: return joined({"[b][u]", bbcode_escaped(t), "[/u][/b]\n\n"});
        default: return joined({t, "\n\n"});
    }
}

// Takes the file's name and then the line. Both are escaped before the markup is joined on, so the
// markup itself stays intact.
std::string no_field_text(ResultsForm form, std::string_view f, std::string_view l) {
    switch (form) {
        case ResultsForm::markdown: return joined({"## ", markdown_escaped(f), "\n\n", markdown_escaped(l), "\n"});
        case ResultsForm::html:
            return joined({"<section>\n<h2>", html_escaped(f), "</h2>\n<p>", html_escaped(l), "</p>\n</section>\n"});
        case ResultsForm::bbcode: return joined({"[b]", bbcode_escaped(f), "[/b]\n", bbcode_escaped(l), "\n"});
        default: return joined({f, "\n", l, "\n"});
    }
}

void write_table(OutputSink& out, ResultsForm form, const DisplayTable& table) {
    switch (form) {
        case ResultsForm::markdown: return write_markdown_table(out, table);
        case ResultsForm::html: return write_html_table(out, table);
        case ResultsForm::bbcode: return write_bbcode_table(out, table);
        default: return write_text_table(out, table);
    }
}

// ---- CSV ----------------------------------------------------------------------

void append_text_cell(std::string& line, std::string_view utf8) {
    // The comma goes in front, so the line must already hold its first cell.
    line.push_back(',');
    append_csv_field(line, csv_text_cell(utf8));
}

// The file's name and, for a reported file, its session, track and release.
std::string csv_file_cells(std::string_view name, const ReportFacts* report) {
    // Gives four cells in both cases: without a report the last three are empty, which keeps the
    // columns after them in place.
    std::string line;
    append_csv_field(line, csv_text_cell(file_text(name)));
    for (const std::string& cell : report ? std::vector<std::string>{latin1_to_utf8(report->session.session_name),
                                                                     track_text(report->session.track_index),
                                                                     release_text(report->session.release)}
                                          : std::vector<std::string>(3)) {
        append_text_cell(line, cell);
    }
    return line;
}

void write_csv_header(OutputSink& out) {
    // These four match csv_file_cells, and "note" matches the last cell of each row. With 29
    // columns between them a row has 34 cells; a name added here needs its cell in both branches
    // of write_csv_file.
    std::vector<std::string_view> names = {"file", "session", "track", "release"};
    for (const ResultsColumn& column : results_columns()) names.push_back(column.name_view());
    names.push_back("note");
    out.write(csv_header_row(names));
}

// A file with a field gives one row for each car with an empty note; one without gives a single
// row that has only its file cells and the note. A field with no cars gives no row.
void write_csv_file(OutputSink& out, std::string_view name, const FileFacts& facts) {
    const ReportFacts* report = facts.report();
    const std::string head = csv_file_cells(name, report);
    std::string text;
    if (report == nullptr || !report->field) {
        text = head;
        // One comma for each column opens that many empty cells; append_text_cell then adds the
        // comma before the note itself.
        text.append(results_columns().size(), ',');
        append_text_cell(text, no_field_line(facts, name));
        text += "\r\n";
        out.write(text);
        return;
    }
    for (const FieldCar& car : report->field->cars) {
        text += head;
        for (const ResultsColumn& column : results_columns()) {
            text.push_back(',');
            const std::string cell = results_cell(column, car);
            // Numeric columns skip csv_text_cell, so a column that carries names or other free
            // text must not be marked numeric.
            append_csv_field(text, column.numeric ? cell : csv_text_cell(cell));
        }
        // The comma opens the empty note cell.
        text += ",\r\n";
    }
    out.write(text);
}

// ---- JSON Lines ---------------------------------------------------------------

void write_json_file(OutputSink& out, std::string_view name, const FileFacts& facts) {
    // Each key is written for each file, with null where there is nothing to say, so all lines
    // have the same shape. Exactly one of classified_by and note is null: the first without a
    // field, the second with one.
    const ReportFacts* report = facts.report();
    std::string line;
    JsonBuilder json(line);
    json.begin_object();
    json.key("file").string(file_text(name));
    json.key("status").string(record_status(facts));
    json.key("session");
    if (report) json.latin1(report->session.session_name);
    else json.null();
    json.key("track");
    if (report) json.string(track_text(report->session.track_index));
    else json.null();
    json.key("release");
    if (report) json.string(release_text(report->session.release));
    else json.null();
    json.key("classified_by");
    if (report && report->field) json.string(report->field->race ? "race_position" : "qualifying_time");
    else json.null();
    json.key("field");
    append_field_json(json, facts, name);
    json.key("note");
    if (report && report->field) json.null();
    else json.string(no_field_line(facts, name));
    json.end_object();
    // One object to a line is what the form requires, so the line ends only after the object is
    // closed.
    line.push_back('\n');
    out.write(line);
}

}  // namespace

void write_results_view_json(OutputSink& out, std::string_view name, const FileFacts& facts) {
    const ReportFacts* report = facts.report();
    // A file without a field is the bare value null, so the output is valid JSON either way.
    if (report == nullptr || !report->field) {
        out.write("null");
        return;
    }
    const DisplayTable table = field_table(name, *report);
    std::string text;
    JsonBuilder json(text);
    json.begin_object().key("title").string(table.title).key("columns").begin_array();
    for (const BoardColumn& column : table.columns) {
        json.begin_object().key("heading").string(column.heading).key("numeric").boolean(column.numeric).end_object();
    }
    json.end_array().key("rows").begin_array();
    for (const auto& row : table.rows) {
        json.begin_array();
        for (const std::string& cell : row) json.string(cell);
        json.end_array();
    }
    json.end_array().key("player_rows").begin_array();
    // The car's index serves as its row's index, because field_table adds one row for each car in
    // the same order. If the player is the third car, the list is [2].
    for (std::size_t k = 0; k < report->field->cars.size(); ++k) {
        if (report->field->cars[k].player) json.integer(static_cast<std::int64_t>(k));
    }
    json.end_array().end_object();
    out.write(text);
}

void write_results_start(OutputSink& out, ResultsForm form, std::string_view title) {
    switch (form) {
        case ResultsForm::csv: write_csv_header(out); return;
        case ResultsForm::json_lines: return;
        case ResultsForm::html: write_html_page_start(out, title.empty() ? kDefaultPageTitle : title); return;
        default:
            if (!title.empty()) out.write(title_text(form, shown_text(utf8_or_latin1(title))));
            return;
    }
}

void write_results_file(OutputSink& out, ResultsForm form, std::string_view name, const FileFacts& facts,
                        bool first) {
    // CSV and JSON Lines return before the separator is written, as a blank line between files
    // would break up their records.
    if (form == ResultsForm::csv) return write_csv_file(out, name, facts);
    if (form == ResultsForm::json_lines) return write_json_file(out, name, facts);
    // The separator goes before a file, not after it, so none trails the last one. Pass first as
    // true for the first file only.
    if (!first) out.write(between_files(form));
    const ReportFacts* report = facts.report();
    if (report && report->field) {
        write_table(out, form, field_table(name, *report));
        return;
    }
    out.write(no_field_text(form, shown_text(file_text(name)), shown_text(no_field_line(facts, name))));
}

void write_results_end(OutputSink& out, ResultsForm form) {
    // Closes the page that write_results_start opened; the other forms have nothing to close.
    if (form == ResultsForm::html) write_html_page_end(out);
}

}  // namespace pitwise
