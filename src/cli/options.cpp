/*
 * Turns the command line into an Options value, or into one error message. A single pass sorts
 * each argument into a file index, a short option or a long option, and an option that takes a
 * value may also consume the argument after it. During the pass, options that depend on a mode are
 * only remembered by name; the checks after the loop compare them with the modes finally chosen,
 * so the order of options does not matter. The first error wins: it ends the pass and leaves no
 * files to read.
 */
#include "cli/options.hpp"

#include <cctype>
#include <optional>
#include <string_view>

#include "base/text_encoding.hpp"
#include "board/board_texts.hpp"
#include "image/name_tables.hpp"

namespace pitwise {

// The casts to unsigned char are needed because isspace and isdigit are undefined for negative
// char values, which bytes above 127 can be. Only one sign is taken, so "+-5" gives 0.
std::int32_t read_version_number(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    std::int64_t value = 0;
    // One more than INT32_MAX, so that the magnitude of INT32_MIN is still held exactly.
    // "-3000000000" saturates at 2147483648 and becomes -2147483648; without the minus sign the
    // last clamp gives 2147483647.
    constexpr std::int64_t kLimit = std::int64_t{INT32_MAX} + 1;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + (*text - '0');
        // Capping after each digit also keeps the 64-bit product from overflowing, however many
        // digits follow.
        if (value > kLimit) value = kLimit;  // saturate: only the clamped value matters
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    return static_cast<std::int32_t>(value);
}

namespace {

constexpr std::int32_t kTrackCount = 16;

std::string track_list() {
    std::string list;
    for (std::int32_t index = 0; index < kTrackCount; ++index) {
        if (index > 0) list += ", ";
        // The names are converted because the message they go into is otherwise UTF-8.
        list += latin1_to_utf8(track_name(index));
    }
    return list;
}

// The text must match exactly: "1.0" or "1.130" gives none.
std::optional<std::int32_t> release_named(std::string_view text) {
    if (text == "1.00") return 100;
    if (text == "1.13") return 113;
    return std::nullopt;
}

// "F2,F6" (F or f, 1 to 8, separated by commas) as aid bits; none for any other text.
std::optional<std::uint8_t> aids_named(std::string_view text) {
    std::uint8_t aids = 0;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string_view aid = text.substr(0, comma);
        // An empty piece fails the size test, so "", "F2," and "F2,,F6" are all refused, as is a
        // blank after a comma.
        if (aid.size() != 2 || (aid[0] != 'F' && aid[0] != 'f') || aid[1] < '1' || aid[1] > '8') {
            return std::nullopt;
        }
        // F1 is bit 0 and F8 is bit 7: "F2,F6" gives 2 | 32 = 34. Naming an aid twice changes
        // nothing.
        aids = static_cast<std::uint8_t>(aids | (1u << (aid[1] - '1')));
        if (comma == std::string_view::npos) return aids;
        text.remove_prefix(comma + 1);
    }
}

// A whole number of at most nine digits (no sign, no blank); none for any other text.
std::optional<std::uint32_t> whole_number(std::string_view text) {
    // Nine digits give at most 999999999, which fits 32 bits, so the loop below needs no overflow
    // check.
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

// "10,6,4,3,2,1" as the points of places 1, 2, 3, ...; none for any other text.
std::optional<std::vector<std::uint32_t>> points_named(std::string_view text) {
    std::vector<std::uint32_t> points;
    for (;;) {
        const std::size_t comma = text.find(',');
        // An empty piece is no number, so "10,,4" and a trailing comma are refused. Zero is
        // accepted, and the points need not fall from place to place.
        const std::optional<std::uint32_t> value = whole_number(text.substr(0, comma));
        if (!value) return std::nullopt;
        points.push_back(*value);
        if (comma == std::string_view::npos) return points;
        text.remove_prefix(comma + 1);
    }
}

// The scan of one command line: the options so far, and where it stands.
class Scanner {
public:
    explicit Scanner(const std::vector<Argument>& arguments) : arguments_(arguments) {}

    // Meant to be called once per Scanner, since the options and the remembered names build up in
    // its members. Faults that need the whole command line are checked after the loop; because
    // fail() keeps the first message, a fault met in the loop is reported ahead of them.
    Options scan() {
        if (arguments_.empty()) options_.usage = true;
        bool options_ended = false;
        // There is no step in the loop header: the body advances next_ past the argument, and
        // next_value() may advance it once more past a value.
        for (next_ = 0; next_ < arguments_.size() && options_.error.empty();) {
            const std::size_t index = next_++;
            const Argument& argument = arguments_[index];
            const std::string& text = argument.text;
            // The empty test comes before text[0] is compared, and an empty argument counts as a
            // file name. Files are kept as indices, so the caller can still see whether a name was
            // expanded.
            if (options_ended || argument.expanded || text.empty() || text[0] != '-') {
                options_.files.push_back(index);
            } else if (text == "--") {
                options_ended = true;
            } else if (text[1] == '-') {
                long_option(text);
            } else {
                short_option(text);
            }
        }
        if (options_.board && options_.results) fail("pitwise: options '--board' and '--results' cannot go together");
        if (options_.season && (options_.board || options_.results)) {
            fail(filled("pitwise: options '%s' and '--season' cannot go together",
                        {options_.board ? "--board" : "--results"}));
        }
        // --results is not enough for a board rule: "--results --track Monza" is refused here,
        // while "--results --title X" passes the form check below.
        if (!options_.board && !options_.season && !board_option_.empty()) {
            fail(filled("pitwise: option '%s' works with --board or --season only", {board_option_}));
        }
        if (!options_.season && !season_option_.empty()) {
            fail(filled("pitwise: option '%s' works with --season only", {season_option_}));
        }
        if (!options_.board && !options_.results && !options_.season && !form_option_.empty()) {
            fail(filled("pitwise: option '%s' works with --board, --results or --season only", {form_option_}));
        }
        // Both options write rules.allowed_aids, so without this check the later one would
        // silently replace the earlier. The two flags catch the pair in either order.
        if (options_.error.empty() && aids_allowed_ && no_aids_) {
            options_.error = "pitwise: --no-aids and --allow-aids are two rules for the aids: give one of them";
        }
        // Outside the text report an unknown option is never passed over: it may be a file's name.
        const bool refuses_unknown = options_.board || options_.results || options_.season || options_.mode != OutputMode::text;
        // With --board, "-results" is refused by name here; in the plain text report it stays in
        // ignored_options and the run goes on. Only the first such argument is named.
        if (options_.error.empty() && refuses_unknown && !options_.ignored_options.empty()) {
            options_.error = filled(
                "pitwise: unknown option '%s' (to read a file of that name, put -- before the file names)",
                {arguments_[options_.ignored_options.front()].text});
        }
        // A caller that looks at the files alone then finds nothing to read after an error.
        if (!options_.error.empty()) options_.files.clear();
        return options_;
    }

private:
    // The second character picks the option; case matters.
    void short_option(const std::string& text) {
        // A lone "-" has no second character and falls to the default case, so it is an ignored
        // option and not a file name.
        switch (text.size() > 1 ? text[1] : '\0') {
            case '?':
            case 'h': options_.usage = true; break;
            // Everything after "-z" is the value, hence the return before the check for trailing
            // text. "-z" alone reads as 0, which means detect.
            case 'z': options_.forced_version = read_version_number(text.c_str() + 2); return;
            case 'r': options_.recursive = true; break;
            // "-j4" carries its value; "-j" alone takes the next argument, even one that begins
            // with "-": in "-j -r" the value is "-r", which jobs() refuses.
            case 'j': jobs("-j", text.size() > 2 ? std::optional<std::string>(text.substr(2)) : next_value(text)); return;
            case 'v': return;  // accepted, no effect
            // scan() has already moved next_ past this option, so its own index is next_ - 1. That
            // holds as long as no value has been consumed.
            default: options_.ignored_options.push_back(next_ - 1); return;  // ignored by the text report
        }
        // -h, -? and -r with more after them: a name, to the modes that refuse unknown options
        if (text.size() > 2) options_.ignored_options.push_back(next_ - 1);
    }

    // Options that begin with "--" are matched whole; those that take a
    // value take it after "=" or as the next argument.
    void long_option(const std::string& text) {
        // Flags are compared by `text`, options with a value by `name`, the part before "=". So
        // "--json=1" matches no flag and is an unknown option, while "--drop=2" and "--drop 2"
        // both reach drop(). Without "=", `equals` is npos and `name` is the whole text.
        const std::size_t equals = text.find('=');
        const std::string_view name = std::string_view(text).substr(0, equals);
        if (text == "--json") options_.mode = OutputMode::json;
        else if (text == "--csv") options_.mode = OutputMode::csv;
        else if (text == "--markdown") board_form(text, OutputMode::markdown);
        else if (text == "--html") board_form(text, OutputMode::html);
        else if (text == "--bbcode") board_form(text, OutputMode::bbcode);
        else if (is_week_option(name)) week_option(text, name, equals);
        else if (text == "--results") options_.results = true;
        else if (name == "--title") title(text, value_of(text, equals));
        else if (text == "--utf8") options_.utf8 = true;
        else if (text == "--help") options_.help = true;
        else if (text == "--version") options_.version = true;
        else if (text == "--board") options_.board = true;
        else if (text == "--recursive") options_.recursive = true;
        else if (text == "--strict") options_.strict = true;
        else if (text == "--quiet") options_.quiet = true;
        else if (name == "--jobs") jobs("--jobs", equals != std::string::npos ? text.substr(equals + 1) : next_value(text));
        else if (text == "--no-aids") no_aids(text);
        else if (name == "--track") track(board_value(text, equals));
        else if (name == "--release") release(board_value(text, equals));
        else if (name == "--allow-aids") allowed_aids(board_value(text, equals));
        else if (text == "--season") options_.season = true;
        else if (text == "--round-track") season_flag(text, options_.season_rules.round_track, true);
        else if (text == "--no-round-track") season_flag(text, options_.season_rules.round_track, false);
        else if (text == "--with-rounds") season_flag(text, options_.with_rounds, true);
        else if (name == "--points") points(season_value(text, equals));
        else if (name == "--fastest-split") fastest_split(season_value(text, equals));
        else if (name == "--drop") drop(season_value(text, equals));
        else fail(filled("pitwise: unknown option '%s'", {text}));
    }

    // The value after "=", or the next argument (which a name from pattern
    // expansion never is); none, with the error set, when there is none.
    std::optional<std::string> value_of(const std::string& text, std::size_t equals) {
        // "--title=" gives an empty value, which is not the same as a missing one: the option's
        // own handler decides whether empty will do.
        if (equals != std::string::npos) return text.substr(equals + 1);
        return next_value(text);
    }

    // The next argument as the value of the option `text`.
    std::optional<std::string> next_value(const std::string& text) {
        // The value is consumed here, so scan() does not meet it again as an option or a file.
        if (next_ < arguments_.size() && !arguments_[next_].expanded) return arguments_[next_++].text;
        fail(filled("pitwise: option '%s' needs a value", {text}));
        return std::nullopt;
    }

    // A number of jobs: decimal digits alone, 1 to kMaxJobs.
    void jobs(const char* option, const std::optional<std::string>& text) {
        // No text means that next_value() has already set the error; the other handlers of
        // optional values return early for the same reason.
        if (!text) return;
        std::int32_t value = 0;
        bool digits = !text->empty();
        for (const char c : *text) {
            digits = digits && c >= '0' && c <= '9';
            // Digits stop being added once the value passes kMaxJobs, so it cannot overflow:
            // "99999" stops at 9999, which is still out of range and refused.
            if (digits && value <= kMaxJobs) value = value * 10 + (c - '0');
        }
        if (digits && value >= 1 && value <= kMaxJobs) options_.jobs = value;
        else fail(filled("pitwise: bad value for %s: '%s' (a number from 1 to %s)",
                         {option, utf8_or_latin1(*text), std::to_string(kMaxJobs)}));
    }

    std::optional<std::string> board_value(const std::string& text, std::size_t equals) {
        // The name is noted without its "=value", so a later message says '--track' and not
        // '--track=Monza'.
        board_rule(text.substr(0, equals));
        return value_of(text, equals);
    }

    std::optional<std::string> season_value(const std::string& text, std::size_t equals) {
        season_option(text.substr(0, equals));
        return value_of(text, equals);
    }

    void points(const std::optional<std::string>& text) {
        if (!text) return;
        std::optional<std::vector<std::uint32_t>> points = points_named(*text);
        if (points) options_.season_rules.points = std::move(*points);
        else fail(filled("pitwise: --points takes the points of places 1, 2, 3, ... as whole numbers separated by "
                         "commas (10,6,4,3,2,1), not '%s'",
                         {utf8_or_latin1(*text)}));
    }

    void fastest_split(const std::optional<std::string>& text) {
        if (!text) return;
        const std::optional<std::uint32_t> points = whole_number(*text);
        if (points) options_.season_rules.fastest_split = *points;
        else fail(filled("pitwise: --fastest-split takes a whole number of points (1), not '%s'", {utf8_or_latin1(*text)}));
    }

    void drop(const std::optional<std::string>& text) {
        if (!text) return;
        const std::optional<std::uint32_t> rounds = whole_number(*text);
        if (rounds) options_.season_rules.drop = *rounds;
        else fail(filled("pitwise: --drop takes a whole number of rounds (2), not '%s'", {utf8_or_latin1(*text)}));
    }

    // `flag` refers to a field of options_, so of --round-track and --no-round-track the last one
    // given holds.
    void season_flag(const std::string& text, bool& flag, bool value) {
        season_option(text);
        flag = value;
    }

    // Notes the first option that means nothing without --season.
    void season_option(std::string_view name) {
        if (season_option_.empty()) season_option_ = std::string(name);
    }

    void title(const std::string& text, const std::optional<std::string>& value) {
        if (form_option_.empty()) form_option_ = text.substr(0, text.find('='));
        if (value) options_.title = *value;
    }

    void track(const std::optional<std::string>& name) {
        if (!name) return;
        // An empty result both marks the failure and leaves no track rule set.
        options_.rules.track_index = track_beginning(*name);
        if (!options_.rules.track_index) {
            fail(filled("pitwise: no track is named '%s'; the tracks are %s", {utf8_or_latin1(*name), track_list()}));
        }
    }

    void release(const std::optional<std::string>& text) {
        if (!text) return;
        options_.rules.release = release_named(*text);
        if (!options_.rules.release) fail(filled("pitwise: --release takes 1.00 or 1.13, not '%s'", {utf8_or_latin1(*text)}));
    }

    void allowed_aids(const std::optional<std::string>& text) {
        if (!text) return;
        const std::optional<std::uint8_t> aids = aids_named(*text);
        // Set even when the list is bad; the error from that list is then the one reported.
        aids_allowed_ = true;
        if (aids) options_.rules.allowed_aids = *aids;
        else fail(filled("pitwise: --allow-aids takes aids F1 to F8 separated by commas (F2,F6), not '%s'",
                         {utf8_or_latin1(*text)}));
    }

    void no_aids(const std::string& text) {
        board_rule(text);
        no_aids_ = true;
        // No bit set means that no aid is allowed.
        options_.rules.allowed_aids = 0;
    }

    void week_option(const std::string& text, std::string_view name, std::size_t equals) {
        const std::optional<std::string> value = board_value(text, equals);
        // set_week_option() returns an empty string on success, which fail() ignores.
        if (value) fail(set_week_option(options_, name, *value));
    }

    void board_form(const std::string& text, OutputMode mode) {
        // The first form is kept for the error message, while the mode follows the last one:
        // "--html --csv" gives CSV but still needs --board, --results or --season.
        if (form_option_.empty()) form_option_ = text;
        options_.mode = mode;
    }

    // Notes the first option that means nothing without --board or --season.
    void board_rule(std::string_view name) {
        if (board_option_.empty()) board_option_ = std::string(name);
    }

    void fail(std::string message) {
        // Later messages are dropped, so handlers and checks can call this without looking for an
        // earlier error. An empty message is no failure.
        if (options_.error.empty() && !message.empty()) options_.error = std::move(message);
    }

    // A reference, not a copy: the argument list must outlive the scanner.
    const std::vector<Argument>& arguments_;
    // Index of the next argument not yet consumed, shared by the loop in scan() and by
    // next_value().
    std::size_t next_ = 0;
    Options options_;
    // Empty until a board rule is met, then the name to show if neither --board nor --season turns
    // up. season_option_ and form_option_ work the same way for their own modes.
    std::string board_option_;
    std::string season_option_;
    bool no_aids_ = false;
    bool aids_allowed_ = false;
    std::string form_option_;  // the first form of the board or the results named (--markdown, --title, ...)
};

}  // namespace

Options scan_options(const std::vector<Argument>& arguments) { return Scanner(arguments).scan(); }

// The temporary list can go when this returns, because Options holds copies and indices; the
// indices fit `arguments` as well, since the order is the same.
Options scan_options(const std::vector<std::string>& arguments) {
    std::vector<Argument> typed;
    typed.reserve(arguments.size());
    for (const std::string& text : arguments) typed.push_back(Argument{text, false});
    return scan_options(typed);
}

}  // namespace pitwise
