// Keeps the usage document (doc/usage.md) and the manual page true to the tool:
//  - every message they list is one the sources print (read here, at test time);
//  - every text of the loader is listed in both;
//  - the usage document's sample report is exactly what the tool prints for that example.
//
// A message list is the region between the lines "messages: begin" and
// "messages: end" (an HTML comment in the usage document, a roff comment in
// the manual page). In the usage document each item is "- `message` ..."; in the manual page each
// item is a ".TP" paragraph whose tag line is ".B message". A message that begins with "*** " is
// an error text as the driver shows it, through its "*** %s" line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "docs/document_text.hpp"
#include "support/run_tool.hpp"

namespace pitwise::testing {
namespace {

namespace fs = std::filesystem;

// --- C++ string literals -----------------------------------------------------

// The value of the escape sequence at text[i] (just after the backslash);
// advances i past it.
std::string unescape_one(std::string_view text, std::size_t& i) {
    const char c = text[i++];
    switch (c) {
        case 'n': return "\n";
        case 't': return "\t";
        case 'r': return "\r";
        case '0': return std::string(1, '\0');
        case 'x': {
            std::size_t end = i;
            while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end]))) ++end;
            const char value = static_cast<char>(std::stoi(std::string(text.substr(i, end - i)), nullptr, 16));
            i = end;
            return std::string(1, value);
        }
        default: return std::string(1, c);  // \" \\ \' \?
    }
}

// The string literals of a C++ source, in order, with adjacent literals joined
// and escapes resolved. Comments, character literals, numbers (which may hold
// digit separators) and preprocessor lines are skipped.
std::vector<std::string> string_literals(std::string_view source) {
    std::vector<std::string> literals;
    bool joinable = false;  // only white space and comments since the last literal
    bool line_start = true;
    std::size_t i = 0;
    while (i < source.size()) {
        const char c = source[i];
        if (c == '\n') {
            line_start = true;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (line_start && c == '#') {
            while (i < source.size() && !(source[i] == '\n' && source[i - 1] != '\\')) ++i;
        } else if (source.substr(i, 2) == "//") {
            while (i < source.size() && source[i] != '\n') ++i;
        } else if (source.substr(i, 2) == "/*") {
            const std::size_t end = source.find("*/", i + 2);
            i = end == std::string_view::npos ? source.size() : end + 2;
        } else if (c == '"' || c == '\'') {
            line_start = false;
            std::string value;
            for (++i; i < source.size() && source[i] != c;) {
                if (source[i] == '\\') {
                    ++i;
                    value += unescape_one(source, i);
                } else {
                    value += source[i++];
                }
            }
            ++i;
            if (c == '\'') {
                joinable = false;
                continue;
            }
            if (joinable) {
                literals.back() += value;
            } else {
                literals.push_back(value);
            }
            joinable = true;
            continue;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            // An identifier or a number, digit separators and exponents included.
            line_start = false;
            const bool number = std::isdigit(static_cast<unsigned char>(c));
            while (i < source.size()) {
                const char d = source[i];
                const bool sign_of_exponent = number && (d == '+' || d == '-') &&
                                              std::string_view("eEpP").find(source[i - 1]) != std::string_view::npos;
                if (!(std::isalnum(static_cast<unsigned char>(d)) || d == '_' || sign_of_exponent ||
                      (number && (d == '\'' || d == '.')))) {
                    break;
                }
                ++i;
            }
            joinable = false;
        } else {
            line_start = false;
            joinable = false;
            ++i;
        }
    }
    return literals;
}

// Every line of every literal, trimmed; empty lines left out.
std::set<std::string> literal_lines(const std::vector<std::string>& literals) {
    std::set<std::string> lines;
    for (const std::string& literal : literals) {
        for (const std::string& line : split_lines(literal)) {
            if (std::string text = trim(line); !text.empty()) lines.insert(text);
        }
    }
    return lines;
}


// Every line that the sources under src/ can print.
std::set<std::string> printed_lines() {
    std::vector<std::string> literals;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source_dir() / "src")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".hpp") continue;
        for (std::string& literal : string_literals(read_text(entry.path()))) literals.push_back(std::move(literal));
    }
    return literal_lines(literals);
}

// True when `message` is a line the tool prints: one of the sources' lines,
// or an error text shown through the driver's "*** %s" line.
bool is_printed(const std::string& message, const std::set<std::string>& lines) {
    if (lines.count(message) != 0) return true;
    const std::string_view prefix = "*** ";
    return message.starts_with(prefix) && lines.count("*** %s") != 0 &&
           lines.count(message.substr(prefix.size())) != 0;
}

// --- The documents' message lists --------------------------------------------

// The lines strictly between the line holding `begin` and the next line
// holding `end`; nothing when either is missing.
std::optional<std::vector<std::string>> region(const std::string& text, std::string_view begin,
                                               std::string_view end) {
    std::vector<std::string> lines = split_lines(text);
    const auto first = std::find_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.find(begin) != std::string::npos; });
    if (first == lines.end()) return std::nullopt;
    const auto last = std::find_if(first + 1, lines.end(),
                                   [&](const std::string& line) { return line.find(end) != std::string::npos; });
    if (last == lines.end()) return std::nullopt;
    return std::vector<std::string>(first + 1, last);
}

fs::path usage_path() { return source_dir() / "doc" / "usage.md"; }
fs::path man_page_path() { return source_dir() / "doc" / "pitwise.1.in"; }

std::vector<std::string> usage_messages() {
    const auto lines = region(read_text(usage_path()), "messages: begin", "messages: end");
    EXPECT_TRUE(lines.has_value()) << "doc/usage.md has no marked message list";
    std::vector<std::string> messages;
    if (!lines) return messages;
    for (const std::string& line : *lines) {
        if (!line.starts_with("- `")) continue;
        const std::size_t close = line.find('`', 3);
        EXPECT_NE(close, std::string::npos) << "unclosed message in doc/usage.md: " << line;
        if (close != std::string::npos) messages.push_back(trim(line.substr(3, close - 3)));
    }
    return messages;
}

// A message's text with its roff escapes resolved; an escape the manual page
// should not need in a message fails the test.
std::string message_text(std::string_view text) {
    bool unknown = false;
    std::string plain = unroff(text, &unknown);
    EXPECT_FALSE(unknown) << "unexpected roff escape in a message: " << text;
    return plain;
}

std::vector<std::string> man_page_messages() {
    const auto lines = region(read_text(man_page_path()), "messages: begin", "messages: end");
    EXPECT_TRUE(lines.has_value()) << "doc/pitwise.1 has no marked message list";
    std::vector<std::string> messages;
    if (!lines) return messages;
    for (auto line = lines->begin(); line != lines->end(); ++line) {
        if (*line != ".TP") continue;
        const bool tagged = line + 1 != lines->end() && line[1].starts_with(".B ");
        EXPECT_TRUE(tagged) << "a .TP item in the message list of doc/pitwise.1 has no .B tag line";
        if (!tagged) continue;
        ++line;
        std::string argument = trim(line->substr(3));
        if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"') {
            argument = argument.substr(1, argument.size() - 2);
        }
        messages.push_back(trim(message_text(argument)));
    }
    return messages;
}

// --- Tests -------------------------------------------------------------------

TEST(DocsLiterals, JoinsAdjacentLiteralsAndSkipsWhatIsNotAString) {
    const std::string source =
        "#include \"not/a/message.hpp\"\n"
        "// \"in a comment\"\n"
        "/* \"in a block\n comment\" */\n"
        "int n = 1'000'000; char q = '\"'; float f = 1e+5f;\n"
        "f(\"first\\n\" /* between */ \"second %d\\n\", n, \"\\x41\\\"\\\\\");\n";
    const std::vector<std::string> expected = {"first\nsecond %d\n", "A\"\\"};
    EXPECT_EQ(string_literals(source), expected);
    EXPECT_EQ(literal_lines(string_literals(source)), (std::set<std::string>{"first", "second %d", "A\"\\"}));
}

TEST(DocsMessages, UsageListsOnlyMessagesTheToolPrints) {
    const std::set<std::string> lines = printed_lines();
    const std::vector<std::string> messages = usage_messages();
    ASSERT_FALSE(messages.empty());
    for (const std::string& message : messages) {
        EXPECT_TRUE(is_printed(message, lines)) << "doc/usage.md lists a message the tool does not print: " << message;
    }
}

TEST(DocsMessages, ManPageListsOnlyMessagesTheToolPrints) {
    const std::set<std::string> lines = printed_lines();
    const std::vector<std::string> messages = man_page_messages();
    ASSERT_FALSE(messages.empty());
    for (const std::string& message : messages) {
        EXPECT_TRUE(is_printed(message, lines)) << "doc/pitwise.1 lists a message the tool does not print: " << message;
    }
}

// Every text with which a file is refused, made of words (a failure or a
// warning; single tokens such as the fopen mode are not messages), must be
// explained: the refusals' texts (report/fact_texts.cpp) and the driver's.
TEST(DocsMessages, UsageListsEveryLoaderMessage) {
    std::set<std::string> loader;
    for (const char* source : {"report/fact_texts.cpp", "cli/driver.cpp", "report/text_report.cpp"}) {
        for (const std::string& line : literal_lines(string_literals(read_text(source_dir() / "src" / source)))) {
            if (line.find("could not") != std::string::npos || line.find("truncated") != std::string::npos ||
                line.find("not a gp3") != std::string::npos || line.find("Warning") != std::string::npos) {
                loader.insert(line);
            }
        }
    }
    std::erase_if(loader, [](const std::string& text) { return text.find(' ') == std::string::npos; });
    ASSERT_FALSE(loader.empty());
    const std::vector<std::string> listed = usage_messages();
    const std::set<std::string> documented(listed.begin(), listed.end());
    for (const std::string& text : loader) {
        EXPECT_TRUE(documented.count(text) != 0 || documented.count("*** " + text) != 0)
            << "doc/usage.md does not list the loader's message: " << text;
    }
}

TEST(DocsMessages, ManPageListsTheSameMessagesAsTheUsage) {
    EXPECT_EQ(man_page_messages(), usage_messages());
}

// The game writes its texts in ISO 8859-1; the documents are UTF-8.
std::string latin1_to_utf8(std::string_view text) {
    std::string utf8;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

TEST(DocsSampleReport, UsageSampleIsWhatTheToolPrints) {
    const auto block = region(read_text(usage_path()), "sample report: begin", "sample report: end");
    ASSERT_TRUE(block.has_value()) << "doc/usage.md has no marked sample report";
    // A fenced block: the command after "$ ", then the output.
    ASSERT_GE(block->size(), 3u);
    ASSERT_TRUE(block->front().starts_with("```"));
    ASSERT_EQ(block->back(), "```");
    const std::string& command = (*block)[1];
    const std::string_view prompt = "$ pitwise ";
    ASSERT_TRUE(command.starts_with(prompt)) << command;

    std::vector<std::string> arguments;
    std::istringstream words(command.substr(prompt.size()));
    for (std::string word; words >> word;) arguments.push_back(word);
    ASSERT_FALSE(arguments.empty());

    std::string expected;
    for (auto line = block->begin() + 2; line != block->end() - 1; ++line) expected += *line + "\n";

    const ToolRun run = run_tool(PITWISE_BINARY, arguments, source_dir().string());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(latin1_to_utf8(run.out), expected);
}

}  // namespace
}  // namespace pitwise::testing
