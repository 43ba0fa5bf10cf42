// The --require rules: a record's value by its CSV column name, compared
// with a value as a number when the column holds numbers, else as text in
// any case with accents folded.
#include <string>

#include "board/board_texts.hpp"
#include "board/text_folding.hpp"
#include "pitwise/board.hpp"
#include "report/csv_cells.hpp"
#include "report/csv_columns.hpp"

namespace pitwise {
namespace {

using Compare = Requirement::Compare;

// Three characters hold the longest spelling, two characters, and its terminating zero.
struct Operator {
    char spelling[3];  // a fixed array, so that the table holds no pointers
    Compare compare;
    // The view is built from a C string and so ends at the zero: "<" has length 1 and "<=" has
    // length 2, which read_requirement relies on to find where the value begins.
    std::string_view text() const { return spelling; }
};
// The two-character operators first, so that "<=" is not read as "<".
constexpr Operator kOperators[] = {
    {"<=", Compare::less_or_equal}, {">=", Compare::greater_or_equal}, {"!=", Compare::not_equal},
    {"=", Compare::equal},          {"<", Compare::less},               {">", Compare::greater},
};

// Removes spaces and tabs at both ends and keeps those inside. Text of nothing else becomes empty;
// past that check, the search from the end always finds a character.
std::string trimmed(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    return std::string(text.substr(begin, text.find_last_not_of(" \t") - begin + 1));
}

// A decimal number: an optional sign, digits, an optional point and digits.
std::optional<double> number_in(std::string_view text) {
    // At most one sign is taken, so "+-5" fails at its second character.
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    double value = 0;
    // It is both a flag and the place value. For "1.25" the point sets it to 1, then 2 adds 2 *
    // 0.1 and 5 adds 5 * 0.01. A second point finds it nonzero and is refused as any other
    // character.
    double scale = 0;  // 0 before the point
    bool digits = false;
    for (const char c : text) {
        if (c == '.' && scale == 0) {
            scale = 1;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                scale /= 10;
                value += (c - '0') * scale;
            }
        } else {
            return std::nullopt;
        }
    }
    // Refuses an empty text, a lone sign and a lone point, while "5." and ".5" pass.
    if (!digits) return std::nullopt;
    return negative ? -value : value;
}

std::string field_list() {
    std::string list;
    for (std::size_t i = 0; i < kCsvColumnCount; ++i) {
        if (i > 0) list += ", ";
        list += csv_column_name(i);
    }
    return list;
}

// Needs only == and < of T; the other four comparisons are derived from these two.
template <typename T>
bool holds(Compare compare, const T& a, const T& b) {
    switch (compare) {
        case Compare::equal: return a == b;
        case Compare::not_equal: return !(a == b);
        case Compare::less: return a < b;
        case Compare::less_or_equal: return !(b < a);
        case Compare::greater: return b < a;
        case Compare::greater_or_equal: return !(a < b);
    }
    return false;
}

}  // namespace

// Returns either a requirement with an empty message, or no requirement with the message to show.
// The text is split at its first operator character, so a field's name cannot contain one, but a
// value can further on: "a=b=c" has the value "b=c".
RequirementRead read_requirement(std::string_view text) {
    const std::size_t at = text.find_first_of("=!<>");
    if (at == std::string_view::npos) {
        return {std::nullopt, filled("pitwise: --require takes a field, an operator (=, !=, <, <=, >, >=) and a value, "
                                     "not '%s'", {text})};
    }
    Requirement requirement;
    const Operator* found = nullptr;
    for (const Operator& op : kOperators) {
        if (text.substr(at).starts_with(op.text())) {
            found = &op;
            break;
        }
    }
    // "<>" or "==" is no operator of a rule: a value never begins with one's character.
    if (found != nullptr && text.substr(at + found->text().size()).find_first_of("=!<>") == 0) found = nullptr;
    // Also the way out for a "!" without "=" after it, which matches no row of the table.
    if (found == nullptr) {
        return {std::nullopt, filled("pitwise: --require: no operator in '%s' (=, !=, <, <=, >, >=)", {text})};
    }
    requirement.field = trimmed(text.substr(0, at));
    requirement.compare = found->compare;
    // The value may be empty: for a text column "field=" is met by an empty cell. A column of
    // numbers refuses it below, as number_in finds no digits.
    requirement.value = trimmed(text.substr(at + found->text().size()));
    const std::optional<std::size_t> column = csv_column_index(requirement.field);
    if (!column) {
        return {std::nullopt, filled("pitwise: --require: no field is named '%s'; the fields are %s",
                                     {requirement.field, field_list()})};
    }
    // The column is settled before the value is read, because it decides whether the value must be
    // a number.
    requirement.column = *column;
    requirement.numeric = csv_column_numeric(*column);
    if (requirement.numeric) {
        const std::optional<double> number = number_in(requirement.value);
        if (!number) {
            return {std::nullopt, filled("pitwise: --require: the field %s holds numbers, not '%s'; the fields are %s",
                                         {requirement.field, requirement.value, field_list()})};
        }
        requirement.number = *number;
    }
    // Put together from the trimmed parts, so " a <= 5 " is shown as "a<=5" in a failure. It has
    // to be built before the requirement is moved into the result.
    requirement.text = joined({requirement.field, found->text(), requirement.value});
    return {std::move(requirement), {}};
}

// Empty when the rule is met, else the reason. The cell is made by csv_cell, so a rule compares
// the CSV's own text, with whatever rounding or form that has.
std::string requirement_failure(const Requirement& requirement, const FileFacts& facts, std::string_view name) {
    const std::string cell = csv_cell(requirement.column, facts, name);
    bool met = false;
    if (requirement.numeric) {
        const std::optional<double> number = number_in(cell);
        // A cell that is empty or no number meets no numeric rule, not even "!=".
        met = number && holds(requirement.compare, *number, requirement.number);
    } else {
        // Both sides are folded, or a difference in case alone would decide. With "<" and ">" the
        // order is that of text, not of numbers.
        met = holds(requirement.compare, folded_text(cell), folded_text(requirement.value));
    }
    if (met) return {};
    // Shows the cell as it stands, not folded. An empty cell for the rule "a>5" reads "a is empty
    // (a>5 required)".
    return filled("%s is %s (%s required)", {requirement.field, cell.empty() ? "empty" : cell, requirement.text});
}

}  // namespace pitwise
