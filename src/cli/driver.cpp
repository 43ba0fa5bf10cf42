#include "cli/driver.hpp"

#include <cctype>
#include <cstdio>

#include "cli/output.hpp"
#include "container/loader.hpp"
#include "image/version.hpp"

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

Options scan_options(const std::vector<std::string>& arguments) {
    Options options;
    if (arguments.empty()) options.usage = true;
    for (const std::string& argument : arguments) {
        if (argument.empty() || argument[0] != '-') continue;
        switch (argument.size() > 1 ? argument[1] : '\0') {
            case '?':
            case 'h': options.usage = true; break;
            case 'z': options.forced_version = read_version_number(argument.c_str() + 2); break;
            case 'v': break;  // accepted, no effect
            default: break;   // unknown options are ignored
        }
    }
    return options;
}

int run_pitwise(const std::vector<std::string>& arguments) {
    report_printf("Pitwise %.2f - reader of GP3 hotlaps and saved games\n", kToolVersion);
    const Options options = scan_options(arguments);
    if (options.usage) {
        report_printf("Usage: Pitwise [-z<version>] <file> [<file> ...]\n");
        return 0;
    }
    forced_version = options.forced_version;

    std::string error_text;
    for (const std::string& argument : arguments) {
        if (!argument.empty() && argument[0] == '-') continue;
        report_printf("\n*** %s:\n", argument.c_str());
        error_text.clear();
        load_data_file(argument.c_str(), &error_text);
        if (!error_text.empty()) report_printf("*** %s\n", error_text.c_str());
    }
    std::fflush(report_stream());
    return 0;
}

}  // namespace pitwise
