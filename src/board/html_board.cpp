// The board as one self-contained HTML page to publish: its style inline,
// no script, no image, nothing it would fetch; its Content-Security-Policy
// forbids scripts and requests all the same. Every stored text and file name
// is escaped, so it shows as text and is never read as markup.
#include <string>

#include "board/board_forms.hpp"
#include "board/board_table.hpp"
#include "board/board_texts.hpp"

namespace pitwise {
namespace {

// Stops inside the head so that write_html_page_start can put the title next. The policy blocks
// every load by default; its exception for inline styles is what lets the style block of
// kPageStyle take effect.
constexpr char kPageTop[] =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";

// Closes the head and opens the body, so it has to come between the title and the first heading.
// The classes "n" and "scroll" are those that append_cell and write_html_table write. A wide table
// scrolls inside its own box, since its cells do not wrap.
constexpr char kPageStyle[] =
    "<style>\n"
    "body { font-family: system-ui, sans-serif; margin: 1rem auto; max-width: 72rem; padding: 0 1rem; }\n"
    ".scroll { overflow-x: auto; }\n"
    "table { border-collapse: collapse; margin-bottom: 0.5rem; }\n"
    "th, td { padding: 0.2rem 0.6rem; border-bottom: 1px solid #bbb; text-align: left; white-space: nowrap; }\n"
    "th.n, td.n { text-align: right; font-variant-numeric: tabular-nums; }\n"
    "@media (prefers-color-scheme: dark) {\n"
    "  body { background: #161616; color: #e8e8e8; }\n"
    "  th, td { border-color: #555; }\n"
    "}\n"
    "</style>\n"
    "</head>\n"
    "<body>\n";

// Closes the body and page that kPageStyle and kPageTop opened.
constexpr char kPageEnd[] = "</body>\n</html>\n";

}  // namespace

// One pass over the input, so the ampersand of a replacement is not escaped again. Working byte by
// byte leaves UTF-8 whole, because the five characters are ASCII and never occur inside a longer
// sequence. Both quotes are replaced, so the result also fits inside a quoted attribute.
std::string html_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

namespace {

// Only `text` is escaped; `tag` is written as it is and has to be a fixed name, here "th" or "td".
// A numeric column gets its class on heading and cells alike, so both align to the right.
void append_cell(std::string& out, std::string_view tag, const BoardColumn& column, std::string_view text) {
    out += '<';
    out += tag;
    if (tag == "th") out += " scope=\"col\"";
    if (column.numeric) out += " class=\"n\"";
    out += '>';
    out += html_escaped(text);
    out += "</";
    out += tag;
    out += '>';
}

}  // namespace

void write_html_table(OutputSink& out, const DisplayTable& table) {
    std::string text = joined({"<section>\n<h2>", html_escaped(table.title), "</h2>\n<div class=\"scroll\">\n<table>\n"});
    text += "<thead><tr>";
    for (const BoardColumn& column : table.columns) append_cell(text, "th", column, column.heading);
    text += "</tr></thead>\n<tbody>\n";
    for (const auto& row : table.rows) {
        text += "<tr>";
        // The column is looked up by the cell's position, so a row must not have more cells than
        // the table has columns.
        for (std::size_t i = 0; i < row.size(); ++i) append_cell(text, "td", table.columns[i], row[i]);
        text += "</tr>\n";
    }
    text += "</tbody>\n</table>\n</div>\n";
    for (const std::string& note : table.notes) text += joined({"<p>", html_escaped(note), "</p>\n"});
    text += "</section>\n";
    // The table is built in full first and reaches the sink in a single write.
    out.write(text);
}

// Escapes the title itself, so callers pass it unescaped; a title escaped beforehand would show
// its entities as text.
void write_html_page_start(OutputSink& out, std::string_view title) {
    const std::string shown = html_escaped(title);
    out.write(joined({kPageTop, "<title>", shown, "</title>\n", kPageStyle, "<h1>", shown, "</h1>\n"}));
}

void write_html_page_end(OutputSink& out) { out.write(kPageEnd); }

void write_board_html(OutputSink& out, const Board& board) {
    // Without a title of its own the board gets a fixed one, so the page's title and first heading
    // are never empty. Control characters are replaced here, as html_escaped lets them through.
    write_html_page_start(out, board.layout.title.empty() ? std::string("Hotlap board") : shown_text(board.layout.title));
    write_sections(out, board, html_page_form().sections);
    write_html_page_end(out);
}

}  // namespace pitwise
