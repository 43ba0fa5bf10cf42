#include "cli/options.hpp"

#include <cctype>

namespace pitwise {

std::int32_t read_version_number(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = std::int64_t{INT32_MAX} + 1;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + (*text - '0');
        if (value > kLimit) value = kLimit;  // saturate: only the clamped value matters
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    return static_cast<std::int32_t>(value);
}

namespace {

// The long options, all of which begin with "--".
void scan_long_option(const std::string& argument, Options& options) {
    if (argument == "--json") options.mode = OutputMode::json;
    else if (argument == "--csv") options.mode = OutputMode::csv;
    else if (argument == "--utf8") options.utf8 = true;
    else if (argument == "--help") options.help = true;
    else if (argument == "--version") options.version = true;
    // other long options are ignored, as unknown short ones are
}

}  // namespace

Options scan_options(const std::vector<std::string>& arguments) {
    Options options;
    if (arguments.empty()) options.usage = true;
    for (const std::string& argument : arguments) {
        if (argument.empty() || argument[0] != '-') continue;
        switch (argument.size() > 1 ? argument[1] : '\0') {
            case '?':
            case 'h': options.usage = true; break;
            case 'z': options.forced_version = read_version_number(argument.c_str() + 2); break;
            case '-': scan_long_option(argument, options); break;
            case 'v': break;  // accepted, no effect
            default: break;   // unknown options are ignored
        }
    }
    return options;
}

}  // namespace pitwise
