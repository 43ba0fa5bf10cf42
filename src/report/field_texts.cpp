/*
 * Words a car's gap, laps taking precedence over milliseconds, and its unplaced bits, which are
 * first gathered as a list and then joined.
 */
#include "report/field_texts.hpp"

#include "report/time_text.hpp"

namespace pitwise {

std::string field_gap_text(const std::optional<FieldGap>& gap) {
    if (!gap) return {};
    if (gap->laps == 1) return "+1 lap";
    if (gap->laps > 1) {
        std::string text = std::to_string(gap->laps);
        text.insert(text.begin(), '+');
        text.append(" laps");
        return text;
    }
    // Reached only when no lap count is positive; zero gets its text here without calling
    // gap_text.
    return gap->ms == 0 ? std::string("+0.000") : gap_text(gap->ms);
}

UnplacedWords unplaced_facts(std::uint8_t unplaced) {
    UnplacedWords words;
    for (std::size_t bit = 0; bit < std::size(kUnplacedFactNames); ++bit) {
        // Set bits pack to the front: bits 0 and 2 fill slots 0 and 1; bits past the name table
        // are ignored.
        if (unplaced & (1u << bit)) words.words[words.count++] = kUnplacedFactNames[bit];
    }
    return words;
}

std::string unplaced_text(std::uint8_t unplaced) {
    const UnplacedWords words = unplaced_facts(unplaced);
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += ' ';
        text += words[i];
    }
    return text;
}

}  // namespace pitwise
