// The options of the organiser's week: who the entrants are, the league's
// rules, and how the board is laid out to be posted; and the rules file
// that keeps them beside a league's files.
#include <string>

#include "base/text_encoding.hpp"
#include "board/board_texts.hpp"
#include "cli/options.hpp"

namespace pitwise {
namespace {

// One word of an option's fixed set and the value it stands for; the word in
// a fixed array, so that the tables hold no pointers.
template <typename T>
struct Choice {
    char spelling[12];
    T value;
};

// The one value of a fixed set, or the message that lists them.
template <typename T, std::size_t N>
std::string choose(T& target, std::string_view option, const std::string& value, const Choice<T> (&choices)[N]) {
    std::string list;
    for (const auto& [spelling, choice] : choices) {
        const std::string_view word = spelling;
        if (value == word) {
            target = choice;
            return {};
        }
        if (!list.empty()) list += "|";
        list += word;
    }
    return filled("pitwise: %s takes %s, not '%s'", {option, list, utf8_or_latin1(value)});
}

constexpr Choice<EntrantBy> kEntrantBy[] = {{"name", EntrantBy::stored_name}, {"folder", EntrantBy::folder}};
constexpr Choice<FileNames> kFileNames[] = {
    {"path", FileNames::path}, {"base", FileNames::base}, {"none", FileNames::none}};
constexpr Choice<LeftOutList> kLeftOut[] = {
    {"all", LeftOutList::all}, {"problems", LeftOutList::problems}, {"none", LeftOutList::none}};

std::string trimmed(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) return {};
    return std::string(text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1));
}

}  // namespace

bool is_week_option(std::string_view name) {
    return name == "--entrants" || name == "--entrant-by" || name == "--require" || name == "--file-names" ||
           name == "--left-out";
}

std::string set_week_option(Options& options, std::string_view name, const std::string& value) {
    if (name == "--entrants") {
        options.entrants_file = value;
        return {};
    }
    if (name == "--entrant-by") return choose(options.rules.entrant_by, name, value, kEntrantBy);
    if (name == "--file-names") return choose(options.layout.file_names, name, value, kFileNames);
    if (name == "--left-out") return choose(options.layout.left_out, name, value, kLeftOut);
    RequirementRead read = read_requirement(utf8_or_latin1(value));
    if (read.requirement) options.rules.requirements.push_back(std::move(*read.requirement));
    return read.error;
}

RulesExpansion expand_rules_files(const std::vector<Argument>& arguments,
                                  CallableRef<std::optional<std::string>(const std::string&)> read_file) {
    RulesExpansion result;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Argument& argument = arguments[i];
        const std::string& text = argument.text;
        options_ended = options_ended || (text == "--" && !argument.expanded);
        const bool rules = !options_ended && !argument.expanded && (text == "--rules" || text.starts_with("--rules="));
        if (!rules) {
            result.arguments.push_back(argument);
            continue;
        }
        std::string file;
        if (text != "--rules") file = text.substr(8);
        else if (i + 1 < arguments.size() && !arguments[i + 1].expanded) file = arguments[++i].text;
        else return {{}, "pitwise: option '--rules' needs a value"};
        const std::optional<std::string> content = read_file(file);
        if (!content) return {{}, filled("pitwise: cannot read the rules file '%s'", {utf8_or_latin1(file)})};
        std::string_view rest = *content;
        for (std::size_t number = 1; !rest.empty(); ++number) {
            const std::size_t end = rest.find('\n');
            const std::string line = trimmed(rest.substr(0, end));
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            if (line.empty() || line.front() == '#') continue;
            const std::string at = joined({utf8_or_latin1(file), " line ", std::to_string(number)});
            if (!line.starts_with("--") || line == "--" || line.starts_with("--rules")) {
                return {{}, filled("pitwise: %s: '%s' is no option of a rules file", {at, utf8_or_latin1(line)})};
            }
            // "--option value": the first blank ends the option's name, unless an "=" comes first.
            const std::size_t blank = line.find_first_of(" \t");
            const std::size_t equals = line.find('=');
            if (blank == std::string::npos || (equals != std::string::npos && equals < blank)) {
                result.arguments.push_back(Argument{line, false});
            } else {
                result.arguments.push_back(Argument{line.substr(0, blank), false});
                result.arguments.push_back(Argument{trimmed(line.substr(blank)), false});
            }
        }
    }
    return result;
}

}  // namespace pitwise
