// Every pitwise command that the README, the documents in doc/ (doc/*.md),
// the manual page and the two texts of the Windows zip show is run, and
// where a text shows what a command prints, the output is compared with it.
//
// How a document shows a command
// -------------------------------
// A command is text that begins with "pitwise " (or "pitwise.exe ", or a
// double-quoted path that ends in "pitwise.exe", in the Windows texts); a
// code line that is just "pitwise" is one too. It is found:
//  - README.md and doc/*.md: on a line of a code block (fenced, or indented
//    by four spaces), or as a whole inline code span (`pitwise -- *.gp3`) anywhere
//    else, tables included; a span may run over a line break.
//  - doc/pitwise.1.in: on a line between .EX and .EE, as the argument of a .B
//    line (.B "pitwise \-\-version") or as the first argument of a .BR line;
//    roff escapes are resolved first.
//  - packaging/READ-ME-FIRST.txt, packaging/README-players.txt: on a line of
//    its own, indented by four spaces or more; the command ends at a gap of
//    two or more spaces, which starts the description beside it.
// A command that holds a placeholder, "<word>" or "[", is a synopsis
// (pitwise [-z<version>] <file> ...) and is not run. Commands that do not
// begin with pitwise (the build, install and test commands) are not run
// here; CI (.ci/run) runs the README's test command, bash scripts/test.sh.
// Anywhere else, in running text, "pitwise -..." (or "pitwise.exe -..." and
// "pitwise.exe /...") is a command that this test would miss: it fails.
//
// Commands shown with their output
// --------------------------------
// A code block whose first line begins with "$ pitwise" (or "$ pitwise.exe")
// is a session: every line that begins with "$ " is a command, run in that
// order by one shell (so "$ echo $?" shows the status of the command before
// it), and the lines after a command up to the next "$ " line or the end of
// the block are what it prints (nothing, when there are none), standard
// output and standard error together as a terminal shows them. The output
// must match line for line and byte for byte, except that:
//  - a line that is exactly "..." stands for any number of lines, none too;
//  - " ... " (space, three dots, space) inside a line stands for any text;
//  - a byte-order mark is dropped and a carriage return before a line feed
//    too, since a terminal shows neither.
// In the plain texts such a block is a run of lines indented as far as its
// first "$ " line, up to the first blank line. Every command of a session
// must end with status 0 unless the command after it is "$ echo $?", whose
// shown output then says what it is.
//
// Commands shown without output
// -----------------------------
// Any other command must end with status 0 (a pipeline: its last command).
// Before it runs, every file or folder it names that does not exist is made
// from the bundled examples: a pattern that matches nothing (laps/*.gp3,
// round?.gp3) as the four examples under names that match it (each "*"
// replaced by the example's name, each "?" by 1 to 4); with -r (--recursive)
// a name that does not end in .gp3 (FOLDER, laps) as a folder holding the
// four examples; any other name (lap.gp3, ./-lap.gp3) as a copy of
// examples/hotlap-100.gp3. A name is a word that is not an option (or the
// value of --track, --release, --allow-aids) before "--", or any word after
// it, up to the first |, >, < or ;. A session's files are never made: it
// runs on what the document shows.
//
// Where they run
// --------------
// Each command shown without output, and each session, runs in a fresh
// folder that holds a copy of examples/ (so that names are as at the top of
// the source tree, and redirections write nowhere else), with /bin/sh, a
// folder first on PATH in which "pitwise" and "pitwise.exe" are the built
// tool, LC_ALL=C.UTF-8, standard input from /dev/null, and standard output
// and error on a pseudo-terminal that passes bytes unchanged. A Windows
// command runs with the native tool: its program word becomes pitwise.exe,
// backslashes in the rest become slashes, and "/?" as the only argument
// becomes "-?" (which the Windows program makes of it).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <glob.h>
#include <locale.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docs/document_text.hpp"
#include "support/attached_run.hpp"
#include "support/run_tool.hpp"

namespace pitwise::testing {
namespace {

namespace fs = std::filesystem;

// --- Texts ---------------------------------------------------------------------

std::size_t indentation(std::string_view line) {
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string_view::npos ? line.size() : first;
}

bool is_blank(std::string_view line) { return trim(line).empty(); }

// --- What a document shows ---------------------------------------------------------

struct ShownLine {
    int line = 0;      // in the document, from 1
    std::string text;  // as shown, indentation of its block removed
};

struct Command {
    int line = 0;
    std::string text;             // the command as shown, without "$ "
    std::vector<ShownLine> output;  // in a session: what it prints
};

struct Session {
    int line = 0;
    std::vector<Command> commands;
};

struct ShownCommands {
    std::vector<Session> sessions;      // shown with their output
    std::vector<Command> commands;      // shown alone: exit status 0 asked
    std::vector<Command> synopses;      // not run
    std::vector<std::string> problems;  // "<line>: what is wrong"
};

bool starts_with_word(std::string_view text, std::string_view word) {
    return text.starts_with(word) && (text.size() == word.size() || text[word.size()] == ' ');
}

// True when `text` begins with the tool's name as a command does: "pitwise",
// "pitwise.exe", or a quoted path to pitwise.exe.
bool is_command(std::string_view text) {
    if (starts_with_word(text, "pitwise") || starts_with_word(text, "pitwise.exe")) return true;
    if (!text.starts_with('"')) return false;
    const std::size_t close = text.find('"', 1);
    if (close == std::string_view::npos) return false;
    const std::string_view program = text.substr(1, close - 1);
    return (program.ends_with("\\pitwise.exe") || program.ends_with("/pitwise.exe")) &&
           (text.size() == close + 1 || text[close + 1] == ' ');
}

bool is_synopsis(const std::string& text) {
    static const std::regex placeholder("<[A-Za-z][^<>]*>");
    return text.find('[') != std::string::npos || std::regex_search(text, placeholder);
}

void add_command(ShownCommands& shown, int line, std::string text) {
    Command command{line, std::move(text), {}};
    if (is_synopsis(command.text)) {
        shown.synopses.push_back(std::move(command));
    } else {
        shown.commands.push_back(std::move(command));
    }
}

// Text that a reader would take for a command but that is not shown as one.
void check_running_text(ShownCommands& shown, int line, std::string_view text, bool windows_text) {
    // The tool's name, then an option ("pitwise - report on" is no command).
    static const std::regex command_in_text("pitwise(\\.exe)? +(-[^ ]|/[^ ])");
    static const std::regex windows_command_in_text("pitwise\\.exe +(-[^ ]|/[^ ])");
    const std::string copy(text);
    if (std::regex_search(copy, windows_text ? windows_command_in_text : command_in_text)) {
        shown.problems.push_back(std::to_string(line) +
                                 ": a command in running text, which is not run: show it as a command "
                                 "(see the convention in tests/docs/doc_commands_test.cpp): " +
                                 trim(text));
    }
}

// One block of code lines: a session when it starts with "$ pitwise", else
// each line that is a command on its own. `cut_at_gap` ends a command at two
// spaces (the plain texts' description column).
void read_block(ShownCommands& shown, const std::vector<ShownLine>& block, bool cut_at_gap) {
    const auto first = std::find_if(block.begin(), block.end(), [](const ShownLine& l) { return !is_blank(l.text); });
    if (first == block.end()) return;
    if (first->text.starts_with("$ ") && is_command(std::string_view(first->text).substr(2))) {
        Session session{first->line, {}};
        for (auto line = first; line != block.end(); ++line) {
            if (line->text.starts_with("$ ")) {
                session.commands.push_back(Command{line->line, line->text.substr(2), {}});
            } else {
                session.commands.back().output.push_back(*line);
            }
        }
        // Blank lines that end an indented block are not output.
        while (!session.commands.back().output.empty() && is_blank(session.commands.back().output.back().text)) {
            session.commands.back().output.pop_back();
        }
        shown.sessions.push_back(std::move(session));
        return;
    }
    for (const ShownLine& line : block) {
        std::string text = trim(line.text);
        if (!is_command(text)) continue;
        if (cut_at_gap) {
            if (const std::size_t gap = text.find("  "); gap != std::string::npos) text = trim(text.substr(0, gap));
        }
        add_command(shown, line.line, std::move(text));
    }
}

// Markdown: fenced and indented code blocks, and inline code spans.
ShownCommands markdown_commands(const std::string& document) {
    ShownCommands shown;
    const std::vector<std::string> lines = split_lines(document);
    std::vector<ShownLine> paragraph;  // prose lines, for spans that run over a line break

    const auto read_paragraph = [&] {
        std::string text;
        std::vector<int> line_of;  // the document line of each character of text
        for (const ShownLine& line : paragraph) {
            for (const char c : line.text) {
                text += c;
                line_of.push_back(line.line);
            }
            text += '\n';
            line_of.push_back(line.line);
        }
        std::string outside;  // the text outside code spans, for the running-text check
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t open = text.find('`', at);
            if (open == std::string::npos) {
                outside += text.substr(at);
                break;
            }
            outside += text.substr(at, open - at);
            std::size_t ticks = open;
            while (ticks < text.size() && text[ticks] == '`') ++ticks;
            const std::string fence = text.substr(open, ticks - open);
            const std::size_t close = text.find(fence, ticks);
            if (close == std::string::npos) {
                outside += text.substr(open);
                break;
            }
            std::string span = text.substr(ticks, close - ticks);
            const auto breaks = std::count(span.begin(), span.end(), '\n');
            std::replace(span.begin(), span.end(), '\n', ' ');
            span = trim(span);
            if (is_command(span) && span != "pitwise" && span != "pitwise.exe") {
                add_command(shown, line_of[ticks], span);
            }
            outside += ' ' + std::string(static_cast<std::size_t>(breaks), '\n');  // keeps the line count
            at = close + fence.size();
        }
        int line_number = paragraph.empty() ? 0 : paragraph.front().line;
        for (const std::string& line : split_lines(outside)) check_running_text(shown, line_number++, line, false);
        paragraph.clear();
    };

    std::size_t i = 0;
    while (i < lines.size()) {
        const std::string& line = lines[i];
        const int number = static_cast<int>(i) + 1;
        if (trim(line).starts_with("```")) {
            read_paragraph();
            const std::size_t fence_indent = indentation(line);
            std::vector<ShownLine> block;
            for (++i; i < lines.size() && !trim(lines[i]).starts_with("```"); ++i) {
                const std::string& code = lines[i];
                block.push_back({static_cast<int>(i) + 1, code.substr(std::min(fence_indent, indentation(code)))});
            }
            ++i;  // the closing fence
            read_block(shown, block, false);
            continue;
        }
        // An indented line after a blank line (not a paragraph's continuation).
        const bool starts_block = indentation(line) >= 4 && !is_blank(line) && paragraph.empty() &&
                                  !trim(line).starts_with("- ");
        if (starts_block) {
            std::vector<ShownLine> block;
            while (i < lines.size()) {
                if (is_blank(lines[i])) {
                    // A blank line belongs to the block when code follows it.
                    std::size_t next = i;
                    while (next < lines.size() && is_blank(lines[next])) ++next;
                    if (next == lines.size() || indentation(lines[next]) < 4) break;
                    for (; i < next; ++i) block.push_back({static_cast<int>(i) + 1, ""});
                    continue;
                }
                if (indentation(lines[i]) < 4) break;
                block.push_back({static_cast<int>(i) + 1, lines[i].substr(4)});
                ++i;
            }
            read_block(shown, block, false);
            continue;
        }
        if (is_blank(line)) {
            read_paragraph();
        } else {
            paragraph.push_back({number, line});
        }
        ++i;
    }
    read_paragraph();
    return shown;
}

// The manual page: lines between .EX and .EE, and .B lines whose argument
// is a command.
ShownCommands roff_commands(const std::string& document) {
    ShownCommands shown;
    const std::vector<std::string> lines = split_lines(document);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const int number = static_cast<int>(i) + 1;
        if (line.starts_with(".\\\"")) continue;
        if (line == ".EX") {
            std::vector<ShownLine> block;
            for (++i; i < lines.size() && lines[i] != ".EE"; ++i) {
                block.push_back({static_cast<int>(i) + 1, unroff(lines[i])});
            }
            read_block(shown, block, false);
            continue;
        }
        if (line.starts_with(".B ") || line.starts_with(".BR ")) {
            // .B: its words are one text; .BR: its first argument, quoted or a word.
            const bool alternating = line.starts_with(".BR ");
            std::string argument = trim(unroff(line.substr(alternating ? 4 : 3)));
            if (argument.starts_with('"')) {
                const std::size_t close = argument.find('"', 1);
                argument = argument.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            } else if (alternating) {
                argument = argument.substr(0, argument.find(' '));
            }
            if (is_command(argument) && argument != "pitwise") {
                add_command(shown, number, argument);
                continue;
            }
        }
        check_running_text(shown, number, unroff(line), false);
    }
    return shown;
}

// A plain text: commands on lines of their own; sessions in indented blocks.
ShownCommands plain_commands(const std::string& document) {
    ShownCommands shown;
    const std::vector<std::string> lines = split_lines(document);
    for (std::size_t i = 0; i < lines.size();) {
        const std::string text = trim(lines[i]);
        if (indentation(lines[i]) >= 4 && text.starts_with("$ ") && is_command(std::string_view(text).substr(2))) {
            const std::size_t indent = indentation(lines[i]);
            std::vector<ShownLine> block;
            for (; i < lines.size() && !is_blank(lines[i]) && indentation(lines[i]) >= indent; ++i) {
                block.push_back({static_cast<int>(i) + 1, lines[i].substr(indent)});
            }
            read_block(shown, block, false);
            continue;
        }
        if (indentation(lines[i]) >= 4 && is_command(text)) {
            read_block(shown, {{static_cast<int>(i) + 1, text}}, true);
        } else {
            check_running_text(shown, static_cast<int>(i) + 1, lines[i], true);
        }
        ++i;
    }
    return shown;
}

// --- Output against what is shown ----------------------------------------------------

// `text` against one shown line, where " ... " stands for any text.
bool line_matches(std::string_view shown, std::string_view text) {
    constexpr std::string_view kElision = " ... ";
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0;;) {
        const std::size_t next = shown.find(kElision, at);
        pieces.push_back(shown.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) break;
        at = next + kElision.size();
    }
    if (pieces.size() == 1) return shown == text;
    if (!text.starts_with(pieces.front())) return false;
    std::size_t at = pieces.front().size();
    for (std::size_t k = 1; k + 1 < pieces.size(); ++k) {
        const std::size_t found = text.find(pieces[k], at);
        if (found == std::string_view::npos) return false;
        at = found + pieces[k].size();
    }
    return text.size() >= at + pieces.back().size() && text.ends_with(pieces.back());
}

bool lines_match(const std::vector<ShownLine>& shown, std::size_t s, const std::vector<std::string>& printed,
                 std::size_t p) {
    if (s == shown.size()) return p == printed.size();
    if (shown[s].text == "...") {
        for (std::size_t skip = p; skip <= printed.size(); ++skip) {
            if (lines_match(shown, s + 1, printed, skip)) return true;
        }
        return false;
    }
    return p < printed.size() && line_matches(shown[s].text, printed[p]) && lines_match(shown, s + 1, printed, p + 1);
}

// Where the output first departs from what is shown, for the failure message.
std::string first_difference(const std::string& document, const std::vector<ShownLine>& shown,
                             const std::vector<std::string>& printed) {
    std::size_t p = 0;
    for (std::size_t s = 0; s < shown.size(); ++s) {
        if (shown[s].text == "...") {
            if (s + 1 == shown.size()) return document + ": the output does not match what the text shows";
            // Up to the first printed line from which the rest matches.
            std::size_t skip = p;
            while (skip <= printed.size() && !lines_match(shown, s + 1, printed, skip)) ++skip;
            if (skip > printed.size()) {
                // Nothing after the "..." matches: name the next shown line.
                return document + ":" + std::to_string(shown[s + 1].line) + ": the text shows\n    " +
                       shown[s + 1].text + "\n  which no line of the output after line " + std::to_string(p + 1) +
                       " matches";
            }
            p = skip;
            continue;
        }
        if (p == printed.size()) {
            return document + ":" + std::to_string(shown[s].line) + ": the text shows\n    " + shown[s].text +
                   "\n  but the output has ended";
        }
        if (!line_matches(shown[s].text, printed[p])) {
            return document + ":" + std::to_string(shown[s].line) + ": the text shows\n    " + shown[s].text +
                   "\n  where the tool printed (output line " + std::to_string(p + 1) + ")\n    " + printed[p];
        }
        ++p;
    }
    if (p < printed.size()) {
        const int after = shown.empty() ? 0 : shown.back().line;
        return document + ":" + std::to_string(after) + ": the text shows no more, but the tool printed (output line " +
               std::to_string(p + 1) + ")\n    " + printed[p];
    }
    return document + ": the output does not match what the text shows";
}

// The output as a terminal shows it: no byte-order marks, no carriage
// return before a line feed.
std::vector<std::string> shown_lines(std::string bytes) {
    for (std::size_t at = bytes.find("\xEF\xBB\xBF"); at != std::string::npos; at = bytes.find("\xEF\xBB\xBF", at)) {
        bytes.erase(at, 3);
    }
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at)) {
        bytes.erase(at, 1);
    }
    return split_lines(bytes);
}

// --- Running -----------------------------------------------------------------------


// Runs `script` with /bin/sh in `directory`, with `bin` first on PATH,
// LC_ALL=C.UTF-8, standard input from /dev/null and standard output and
// error on a fresh pseudo-terminal that passes bytes unchanged.
AttachedRun run_in_terminal(const std::string& script, const fs::path& directory, const fs::path& bin) {
    std::vector<std::string> environment =
        environment_without({"LC_", "LANG=", "LANGUAGE=", "PATH=", "TERM="});
    const char* path = std::getenv("PATH");
    environment.push_back("PATH=" + bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    environment.push_back("LC_ALL=C.UTF-8");
    environment.push_back("TERM=dumb");
    return run_attached({"/bin/sh", "-c", script}, directory.string(), environment, Attached::terminal, 120);
}

// A word for the shell, as it is.
std::string quoted(std::string_view text) {
    std::string q = "'";
    for (const char c : text) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

// The command as the native tool runs it: a Windows command's program word
// becomes pitwise.exe, backslashes become slashes, "/?" alone becomes "-?".
std::string native_command(const std::string& text) {
    if (!text.starts_with('"') && !starts_with_word(text, "pitwise.exe")) return text;
    const std::size_t program_end = text.starts_with('"') ? text.find('"', 1) + 1 : std::string("pitwise.exe").size();
    std::string rest = text.substr(program_end);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    if (trim(rest) == "/?") rest = " " + quoted("-?");
    return "pitwise.exe" + rest;
}

// The words of a command up to its first |, >, < or ; (quotes removed, no
// expansion), without the program's name.
std::vector<std::string> command_words(const std::string& command) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (c == ' ' || c == '\t') {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
            continue;
        }
        if (!in_word && std::string_view("|><;&").find(c) != std::string_view::npos) break;
        if (!in_word && std::isdigit(static_cast<unsigned char>(c)) && i + 1 < command.size() &&
            command[i + 1] == '>') {
            break;  // 2> and the like
        }
        in_word = true;
        if (c == '\'' || c == '"') {
            const std::size_t close = command.find(c, i + 1);
            word += command.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            if (close == std::string::npos) break;
            i = close;
        } else if (c == '\\' && i + 1 < command.size()) {
            word += command[++i];
        } else {
            word += c;
        }
    }
    if (in_word) words.push_back(word);
    if (!words.empty()) words.erase(words.begin());
    return words;
}

bool ends_with_gp3(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
    return end == ".gp3";
}

const std::array<const char*, 4> kExamples = {"hotlap-100.gp3", "hotlap-113.gp3", "qualifying-113.gp3",
                                              "race-100.gp3"};

bool matches_something(const fs::path& pattern) {
    glob_t found{};
    const int result = glob(pattern.c_str(), 0, nullptr, &found);
    const bool any = result == 0 && found.gl_pathc > 0;
    globfree(&found);
    return any;
}

void copy_example(const fs::path& example, const fs::path& to) {
    if (to.has_parent_path()) fs::create_directories(to.parent_path());
    fs::copy_file(example, to, fs::copy_options::overwrite_existing);
}

// Makes in `folder` what the command names and does not find there (see the
// rule at the top).
void make_named_files(const std::string& command, const fs::path& folder) {
    const std::vector<std::string> words = command_words(command);
    bool recursive = false;
    bool options_ended = false;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (options_ended || word.empty() || word[0] != '-') {
            names.push_back(word);
        } else if (word == "--") {
            options_ended = true;
        } else if (word == "--recursive" || (word.size() > 1 && word[1] == 'r')) {
            recursive = true;
        } else if (word == "--season") {
            recursive = true;  // each name a round's folder
        } else if (word == "--track" || word == "--release" || word == "--allow-aids" || word == "--points" ||
                   word == "--fastest-split" || word == "--drop" || word == "--title") {
            ++i;  // its value
        }
    }
    const fs::path examples = source_dir() / "examples";
    for (const std::string& name : names) {
        const fs::path path = folder / name;
        if (name.find_first_of("*?") != std::string::npos) {
            if (matches_something(path)) continue;
            for (std::size_t k = 0; k < kExamples.size(); ++k) {
                const std::string stem = fs::path(kExamples[k]).stem().string();
                std::string made;
                for (const char c : name) {
                    if (c == '*') made += stem;
                    else if (c == '?') made += static_cast<char>('1' + k);
                    else made += c;
                }
                copy_example(examples / kExamples[k], folder / made);
            }
        } else if (fs::exists(fs::symlink_status(path))) {
            continue;
        } else if (recursive && !ends_with_gp3(name)) {
            for (const char* example : kExamples) copy_example(examples / example, path / example);
        } else {
            copy_example(examples / "hotlap-100.gp3", path);
        }
    }
}

// Each command's output and status, in a folder of its own (see the top).
class CommandRunner {
public:
    CommandRunner() {
        // The shown output is what a UTF-8 terminal shows; without the
        // locale the tool would take the terminal for another.
        const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        EXPECT_NE(utf8, static_cast<locale_t>(0)) << "the locale C.UTF-8 is missing: the shown output cannot be checked";
        if (utf8 != static_cast<locale_t>(0)) freelocale(utf8);
        fs::create_directory(bin());
        const fs::path tool = fs::absolute(PITWISE_BINARY);
        fs::create_symlink(tool, bin() / "pitwise");
        fs::create_symlink(tool, bin() / "pitwise.exe");
    }

    struct Result {
        std::vector<std::string> outputs;  // of each command
        std::vector<int> statuses;
        std::string fault;
    };

    // Runs the commands in one shell, in a fresh folder with examples/;
    // with `make_files`, after making what they name.
    Result run(const std::vector<std::string>& commands, bool make_files) {
        const fs::path folder = fs::path(scratch_.path()) / ("run-" + std::to_string(++runs_));
        fs::create_directory(folder);
        fs::copy(source_dir() / "examples", folder / "examples", fs::copy_options::recursive);
        std::string script;
        for (const std::string& command : commands) {
            const std::string native = native_command(command);
            if (make_files) make_named_files(native, folder);
            script += native + "\n";
            script += "pitwise_docs_status=$?\n";
            script += "printf '\\n\\036pitwise-docs-status %d\\036\\n' \"$pitwise_docs_status\"\n";
            script += "(exit $pitwise_docs_status)\n";
        }
        const AttachedRun shell = run_in_terminal(script, folder, bin());
        Result result;
        result.fault = shell.fault;
        std::string_view rest = shell.output;
        for (std::size_t k = 0; k < commands.size(); ++k) {
            const std::string start = std::string("\n") + kMarker;
            const std::size_t at = rest.find(start);
            if (at == std::string_view::npos) {
                if (result.fault.empty()) result.fault = "the shell stopped before the command ran to its end";
                result.outputs.emplace_back(rest);
                result.statuses.push_back(-1);
                rest = {};
                continue;
            }
            result.outputs.emplace_back(rest.substr(0, at));
            rest.remove_prefix(at + start.size());
            const std::size_t end = rest.find("\036\n");
            result.statuses.push_back(std::atoi(std::string(rest.substr(0, end)).c_str()));
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
        }
        return result;
    }

private:
    // What the script prints after each command, before its status.
    static constexpr const char* kMarker = "\036pitwise-docs-status ";
    fs::path bin() const { return fs::path(scratch_.path()) / "bin"; }

    ScratchDir scratch_;
    int runs_ = 0;
};

// Runs what `shown` holds and returns every failure, each naming the
// document and the line.
std::vector<std::string> check_commands(const std::string& document, const ShownCommands& shown) {
    std::vector<std::string> failures;
    std::size_t in_sessions = 0;
    for (const Session& session : shown.sessions) in_sessions += session.commands.size();
    std::cout << document << ": " << shown.commands.size() << " commands shown alone, " << shown.sessions.size()
              << " blocks with " << in_sessions << " commands and their output, " << shown.synopses.size()
              << " synopses not run\n";
    for (const Command& command : shown.commands) std::cout << "  " << command.line << ": " << command.text << "\n";
    for (const Session& session : shown.sessions) {
        for (const Command& command : session.commands) std::cout << "  " << command.line << ": $ " << command.text << "\n";
    }
    for (const std::string& problem : shown.problems) failures.push_back(document + ":" + problem);
    CommandRunner runner;
    for (const Command& command : shown.commands) {
        const CommandRunner::Result result = runner.run({command.text}, true);
        const std::string where = document + ":" + std::to_string(command.line) + ": `" + command.text + "`";
        if (!result.fault.empty()) {
            failures.push_back(where + ": " + result.fault);
        } else if (result.statuses[0] != 0) {
            failures.push_back(where + " ended with exit status " + std::to_string(result.statuses[0]) +
                               ", not 0; it printed:\n" + result.outputs[0]);
        }
    }
    for (const Session& session : shown.sessions) {
        std::vector<std::string> texts;
        for (const Command& command : session.commands) texts.push_back(command.text);
        const CommandRunner::Result result = runner.run(texts, false);
        if (!result.fault.empty()) {
            failures.push_back(document + ":" + std::to_string(session.line) + ": " + result.fault);
            continue;
        }
        for (std::size_t k = 0; k < session.commands.size(); ++k) {
            const Command& command = session.commands[k];
            const std::string where = document + ":" + std::to_string(command.line) + ": `" + command.text + "`";
            const bool status_shown = k + 1 < session.commands.size() && session.commands[k + 1].text == "echo $?";
            if (result.statuses[k] != 0 && !status_shown) {
                failures.push_back(where + " ended with exit status " + std::to_string(result.statuses[k]) +
                                   ", and no \"$ echo $?\" after it shows that");
            }
            const std::vector<std::string> printed = shown_lines(result.outputs[k]);
            if (!lines_match(command.output, 0, printed, 0)) {
                failures.push_back(where + " does not print what the text shows:\n  " +
                                   first_difference(document, command.output, printed) + "\n  whole output:\n" +
                                   result.outputs[k]);
            }
        }
    }
    return failures;
}

std::string joined(const std::vector<std::string>& failures) {
    std::string text;
    for (const std::string& failure : failures) text += failure + "\n\n";
    return text;
}

std::size_t session_commands(const ShownCommands& shown) {
    std::size_t count = 0;
    for (const Session& session : shown.sessions) count += session.commands.size();
    return count;
}

// --- The machinery itself ------------------------------------------------------------

TEST(DocCommandsReading, MarkdownBlocksSpansAndSynopses) {
    const std::string document =
        "Intro with `pitwise -- *.gp3` and `pitwise` alone\n"   // 1
        "and a span over a break: `pitwise --csv\n"             // 2
        "-- *.gp3 > laps.csv`.\n"                               // 3
        "\n"                                                    // 4
        "    pitwise [-z<version>] <file>\n"                    // 5
        "\n"                                                    // 6
        "    cmake --build build\n"                             // 7
        "    pitwise --utf8 examples/race-100.gp3\n"            // 8
        "\n"                                                    // 9
        "| `pitwise -h` | usage |\n"                            // 10
        "\n"                                                    // 11
        "```\n"                                                 // 12
        "$ pitwise --jsn\n"                                     // 13
        "pitwise: unknown option '--jsn'\n"                     // 14
        "...\n"                                                 // 15
        "$ echo $?\n"                                           // 16
        "2\n"                                                   // 17
        "```\n"                                                 // 18
        "Some pitwise --json in running text.\n";               // 19
    const ShownCommands shown = markdown_commands(document);
    ASSERT_EQ(shown.commands.size(), 4u);
    EXPECT_EQ(shown.commands[0].text, "pitwise -- *.gp3");
    EXPECT_EQ(shown.commands[0].line, 1);
    EXPECT_EQ(shown.commands[1].text, "pitwise --csv -- *.gp3 > laps.csv");
    EXPECT_EQ(shown.commands[1].line, 2);
    EXPECT_EQ(shown.commands[2].text, "pitwise --utf8 examples/race-100.gp3");
    EXPECT_EQ(shown.commands[2].line, 8);
    EXPECT_EQ(shown.commands[3].text, "pitwise -h");
    EXPECT_EQ(shown.commands[3].line, 10);
    ASSERT_EQ(shown.synopses.size(), 1u);
    EXPECT_EQ(shown.synopses[0].line, 5);
    ASSERT_EQ(shown.sessions.size(), 1u);
    ASSERT_EQ(shown.sessions[0].commands.size(), 2u);
    EXPECT_EQ(shown.sessions[0].commands[0].text, "pitwise --jsn");
    ASSERT_EQ(shown.sessions[0].commands[0].output.size(), 2u);
    EXPECT_EQ(shown.sessions[0].commands[0].output[0].line, 14);
    EXPECT_EQ(shown.sessions[0].commands[1].text, "echo $?");
    ASSERT_EQ(shown.problems.size(), 1u);
    EXPECT_TRUE(shown.problems[0].starts_with("19: ")) << shown.problems[0];
}

TEST(DocCommandsReading, RoffExamplesAndBoldCommands) {
    const std::string document =
        ".SH EXAMPLES\n"
        ".EX\n"
        "pitwise \\-\\- *.gp3 > report.txt\n"
        ".EE\n"
        ".B \"\\%pitwise \\%\\-\\-version\"\n"
        ".B pitwise\n"
        "Run pitwise \\-\\-csv here.\n";
    const ShownCommands shown = roff_commands(document);
    ASSERT_EQ(shown.commands.size(), 2u);
    EXPECT_EQ(shown.commands[0].text, "pitwise -- *.gp3 > report.txt");
    EXPECT_EQ(shown.commands[0].line, 3);
    EXPECT_EQ(shown.commands[1].text, "pitwise --version");
    ASSERT_EQ(shown.problems.size(), 1u);
    EXPECT_TRUE(shown.problems[0].starts_with("7: ")) << shown.problems[0];
}

TEST(DocCommandsReading, PlainTextCommandsEndAtTheDescriptionColumn) {
    const std::string document =
        "    pitwise.exe --csv -- *.gp3 > laps.csv       a table, for a\n"
        "                                                spreadsheet\n"
        "    \"C:\\Tools\\pitwise\\pitwise.exe\" --utf8 -- *.gp3\n"
        "Double-click pitwise.exe with no files.\n"
        "Then type pitwise.exe --utf8 -r FOLDER in running text.\n";
    const ShownCommands shown = plain_commands(document);
    ASSERT_EQ(shown.commands.size(), 2u);
    EXPECT_EQ(shown.commands[0].text, "pitwise.exe --csv -- *.gp3 > laps.csv");
    EXPECT_EQ(shown.commands[1].text, "\"C:\\Tools\\pitwise\\pitwise.exe\" --utf8 -- *.gp3");
    EXPECT_EQ(native_command(shown.commands[1].text), "pitwise.exe --utf8 -- *.gp3");
    EXPECT_EQ(native_command("pitwise.exe /?"), "pitwise.exe '-?'");
    EXPECT_EQ(native_command("pitwise.exe -- laps\\round?.gp3"), "pitwise.exe -- laps/round?.gp3");
    ASSERT_EQ(shown.problems.size(), 1u);
    EXPECT_TRUE(shown.problems[0].starts_with("5: ")) << shown.problems[0];
}

TEST(DocCommandsMatching, ElisionsStandForAnyText) {
    EXPECT_TRUE(line_matches("{\"a\":1, ... ,\"z\":2}", "{\"a\":1,\"b\":3,\"z\":2}"));
    EXPECT_TRUE(line_matches("a ... b ... c", "a-x-b-y-c"));
    EXPECT_FALSE(line_matches("a ... c", "a-x-b"));
    EXPECT_FALSE(line_matches("ab ... ba", "aba"));  // the pieces may not overlap
    EXPECT_TRUE(line_matches("[<file> ...]", "[<file> ...]"));
    EXPECT_FALSE(line_matches("[<file> ...]", "[<file> x]"));
    const std::vector<ShownLine> shown = {{1, "first"}, {2, "..."}, {3, "last"}};
    EXPECT_TRUE(lines_match(shown, 0, {"first", "last"}, 0));
    EXPECT_TRUE(lines_match(shown, 0, {"first", "x", "y", "last"}, 0));
    EXPECT_FALSE(lines_match(shown, 0, {"first", "x"}, 0));
    EXPECT_FALSE(lines_match(shown, 0, {"first", "last", "more"}, 0));
    const std::string difference = first_difference("DOC", shown, {"first", "x"});
    EXPECT_NE(difference.find("DOC:3:"), std::string::npos) << difference;
}

TEST(DocCommandsMatching, MakesWhatAShownCommandNames) {
    ScratchDir dir;
    make_named_files("pitwise.exe --board -r FOLDER", dir.path());
    EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "FOLDER" / "race-100.gp3"));
    make_named_files("pitwise --csv -- laps/round?.gp3 > out.csv", dir.path());
    EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "laps" / "round4.gp3"));
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "out.csv"));
    make_named_files("pitwise --board --track monza -- ./-lap.gp3", dir.path());
    EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "-lap.gp3"));
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "monza"));
}

// A session that shows the right output passes; one shown line changed, it
// fails, naming the document's line and what the tool printed instead.
TEST(DocCommandsMatching, AWrongShownLineFailsWithItsLine) {
    const std::string right =
        "```\n"
        "$ pitwise --jsn\n"
        "pitwise: unknown option '--jsn'\n"
        "Usage: Pitwise [-z<version>] <file> [<file> ...]\n"
        "$ echo $?\n"
        "2\n"
        "$ pitwise.exe /?\n"
        "...\n"
        "Usage: Pitwise [-z<version>] <file> [<file> ...]\n"
        "```\n";
    EXPECT_EQ(joined(check_commands("right.md", markdown_commands(right))), "");

    std::string wrong = right;
    wrong.replace(wrong.find("\n2\n"), 3, "\n0\n");
    const std::vector<std::string> failures = check_commands("wrong.md", markdown_commands(wrong));
    ASSERT_EQ(failures.size(), 1u) << joined(failures);
    EXPECT_NE(failures[0].find("wrong.md:6: the text shows\n    0\n"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("\n    2"), std::string::npos) << failures[0];

    // A status other than 0 that the text does not show fails too.
    const std::string unshown = "    $ pitwise --jsn\n    pitwise: unknown option '--jsn'\n    ...\n";
    const std::vector<std::string> status_failures = check_commands("unshown.md", markdown_commands(unshown));
    ASSERT_EQ(status_failures.size(), 1u) << joined(status_failures);
    EXPECT_NE(status_failures[0].find("unshown.md:1: `pitwise --jsn` ended with exit status 2"), std::string::npos)
        << status_failures[0];
}

// --- The documents ---------------------------------------------------------------

TEST(DocCommands, ReadmeCommandsRunAsShown) {
    const ShownCommands shown = markdown_commands(read_text(source_dir() / "README.md"));
    ASSERT_GE(shown.commands.size(), 2u) << "README.md shows few commands: has its form changed?";
    ASSERT_GE(session_commands(shown), 4u) << "README.md shows few commands with their output";
    EXPECT_EQ(joined(check_commands("README.md", shown)), "");
}

// Every document in doc/, whichever there are.
TEST(DocCommands, DocumentCommandsRunAsShown) {
    std::vector<fs::path> documents;
    for (const fs::directory_entry& entry : fs::directory_iterator(source_dir() / "doc")) {
        if (entry.path().extension() == ".md") documents.push_back(entry.path());
    }
    std::sort(documents.begin(), documents.end());
    ASSERT_GE(documents.size(), 8u) << "doc/ holds few documents: have they moved?";
    std::size_t alone = 0;
    std::size_t in_sessions = 0;
    for (const fs::path& document : documents) {
        const std::string name = "doc/" + document.filename().string();
        SCOPED_TRACE(name);
        const ShownCommands shown = markdown_commands(read_text(document));
        alone += shown.commands.size();
        in_sessions += session_commands(shown);
        EXPECT_EQ(joined(check_commands(name, shown)), "");
    }
    EXPECT_GE(alone, 10u) << "the documents show few commands: has their form changed?";
    EXPECT_GE(in_sessions, 5u) << "the documents show few commands with their output";
}

TEST(DocCommands, ManPageCommandsRun) {
    const ShownCommands shown = roff_commands(read_text(source_dir() / "doc" / "pitwise.1.in"));
    ASSERT_GE(shown.commands.size() + session_commands(shown), 4u) << "doc/pitwise.1.in shows few commands";
    EXPECT_EQ(joined(check_commands("doc/pitwise.1.in", shown)), "");
}

TEST(DocCommands, ReadMeFirstCommandsRun) {
    const ShownCommands shown = plain_commands(read_text(source_dir() / "packaging" / "READ-ME-FIRST.txt"));
    ASSERT_GE(shown.commands.size() + session_commands(shown), 4u) << "READ-ME-FIRST.txt shows few commands";
    EXPECT_EQ(joined(check_commands("packaging/READ-ME-FIRST.txt", shown)), "");
}

TEST(DocCommands, PlayersReadmeCommandsRun) {
    const ShownCommands shown = plain_commands(read_text(source_dir() / "packaging" / "README-players.txt"));
    ASSERT_GE(shown.commands.size() + session_commands(shown), 4u) << "README-players.txt shows few commands";
    EXPECT_EQ(joined(check_commands("packaging/README-players.txt", shown)), "");
}

}  // namespace
}  // namespace pitwise::testing
