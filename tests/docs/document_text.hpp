// Reading the project's documents in the docs tests: whole files, lines,
// trimmed text, and the roff escapes of the manual page.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pitwise::testing {

inline std::filesystem::path source_dir() { return std::filesystem::path(PITWISE_SOURCE_DIR); }

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of `text`, without their line ends; a last line without one counts.
inline std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

inline std::string trim(std::string_view text) {
    const auto not_space = [](unsigned char c) { return !std::isspace(c); };
    const auto first = std::find_if(text.begin(), text.end(), not_space);
    const auto last = std::find_if(text.rbegin(), text.rend(), not_space).base();
    return first < last ? std::string(first, last) : std::string();
}

// The text with the manual page's roff escapes resolved: the named
// characters it uses, \- \e, and the zero-width \& \% \| \c. Any other
// escape is kept as its character, and *unknown (when given) is set.
inline std::string unroff(std::string_view text, bool* unknown = nullptr) {
    constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kNamed = {{
        {"(aq", "'"}, {"(dq", "\""}, {"(ti", "~"}, {"(ha", "^"}, {"(:u", "\xC3\xBC"}, {"(lq", "\""}, {"(rq", "\""},
    }};
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        const std::string_view rest = text.substr(i + 1);
        const auto named = std::find_if(kNamed.begin(), kNamed.end(),
                                        [&](const auto& entry) { return rest.starts_with(entry.first); });
        if (named != kNamed.end()) {
            plain += named->second;
            i += named->first.size();
            continue;
        }
        switch (rest[0]) {
            case '-': plain += '-'; break;
            case 'e': plain += '\\'; break;
            case '&':
            case '%':
            case '|':
            case 'c': break;
            default:
                if (unknown != nullptr) *unknown = true;
                plain += rest[0];
                break;
        }
        i += 1;
    }
    return plain;
}

}  // namespace pitwise::testing
