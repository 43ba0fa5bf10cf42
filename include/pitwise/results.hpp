// The field of each saved game named, as its classification: one table per
// file in the forms a person reads (text, Markdown, HTML, BBCode), or one
// CSV row or JSON object per car of each file. A hotlap has no field; a
// file that was not reported says why, and the forms go on with the next.
//
// The forms are written as the files are read: start, a file at a time, end.
//
//   pitwise::write_results_start(sink, pitwise::ResultsForm::markdown, "Round 3");
//   bool first = true;
//   for (const auto& [name, bytes] : files) {
//       pitwise::write_results_file(sink, pitwise::ResultsForm::markdown, name,
//                                   pitwise::read_facts(bytes, {}, context), first);
//       first = false;
//   }
//   pitwise::write_results_end(sink, pitwise::ResultsForm::markdown);
#pragma once

#include <string_view>

#include "pitwise/facts.hpp"
#include "pitwise/output_sink.hpp"

namespace pitwise {

enum class ResultsForm { text, csv, json_lines, markdown, html, bbcode };

// The line of a hotlap named.
inline constexpr std::string_view kHotlapNoField = "a hotlap: no field";

// `title`: a heading above everything (the HTML page's title); empty: none
// (the page's title is then "Results").
void write_results_start(OutputSink& out, ResultsForm form, std::string_view title);
// `first`: no file came before it (the forms that separate files need it).
void write_results_file(OutputSink& out, ResultsForm form, std::string_view name, const FileFacts& facts,
                        bool first);
void write_results_end(OutputSink& out, ResultsForm form);

// One file's classification as one JSON object, for a program that lays it
// out itself (the web page): {"title", "columns": [{"heading", "numeric"}],
// "rows": [[cell, ...]], "player_rows": [index, ...]}, the cells as the
// tables a person reads show them; null for a file without a field.
void write_results_view_json(OutputSink& out, std::string_view name, const FileFacts& facts);

}  // namespace pitwise
