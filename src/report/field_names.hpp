// The tree of the description (report/fact_fields.hpp) and its columns:
// the names its rows give, with each "%s" filled by the item of a list above
// the row (an aid's word, a wheel's number, ...), and the checks, made when
// the program is compiled, that every value has a name of its own and that
// a row names a column exactly when it is one. The CSV holds some of the
// columns (report/csv_columns.hpp); the field list (pitwise/fields.hpp)
// names them all.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "report/fact_fields.hpp"

namespace pitwise {

inline constexpr std::size_t kNoField = static_cast<std::size_t>(-1);

// The items of the lists above a value, the outermost first.
using FieldItems = std::array<std::size_t, 2>;

// The tree of a table of rows (kFactFields, or a table of a test of the
// checks): a field is one row, the rows after it that are deeper than it
// are its members (fact_field.hpp). Its parents are found once. Plain
// arrays and pointers: std::array's and std::span's operator[] are calls,
// and calls count against the compilers' limit of steps for a constant.
template <std::size_t N>
class FieldTree {
public:
    explicit constexpr FieldTree(const FactField (&rows)[N]) : rows_(rows) {
        for (std::size_t field = 0; field < N; ++field) {
            parent_[field] = kNoField;
            if (rows_[field].depth == 0) continue;
            for (std::size_t j = field; j-- > 0;) {
                if (rows_[j].depth < rows_[field].depth) {
                    parent_[field] = j;
                    break;
                }
            }
            if (parent_[field] == kNoField) description_fault("a field deeper than the one before");
            else if (rows_[field].depth != rows_[parent_[field]].depth + 1) {
                description_fault("a field two levels deeper than its parent");
            }
        }
    }

    static constexpr std::size_t size() { return N; }
    constexpr const FactField& row(std::size_t field) const { return rows_[field]; }
    constexpr std::size_t parent(std::size_t field) const { return parent_[field]; }

    // The row after the field and all of its members.
    constexpr std::size_t end(std::size_t field) const {
        std::size_t end = field + 1;
        while (end < N && rows_[end].depth > rows_[field].depth) ++end;
        return end;
    }

    // The lists above the field, the outermost first; the rest kNoField.
    constexpr FieldItems lists_above(std::size_t field) const {
        std::size_t inner_first[4] = {};
        std::size_t count = 0;
        for (std::size_t p = parent_[field]; p != kNoField; p = parent_[p]) {
            if (rows_[p].kind != FieldKind::list) continue;
            if (count == 2) description_fault("lists nested deeper than FieldItems holds");
            else inner_first[count++] = p;
        }
        FieldItems lists = {kNoField, kNoField};
        for (std::size_t k = 0; k < count; ++k) lists[k] = inner_first[count - 1 - k];
        return lists;
    }

    // A field that is a column: a value, a time (two columns) or a list of
    // any length, but no object, group or list whose items have columns,
    // and nothing below a list of any length (its cell holds them).
    constexpr bool is_column(std::size_t field) const {
        const FactField& f = rows_[field];
        if (f.kind == FieldKind::object || f.kind == FieldKind::inline_group) return false;
        if (f.kind == FieldKind::list && f.item_names != ItemNames::one_cell) return false;
        for (std::size_t p = parent_[field]; p != kNoField; p = parent_[p]) {
            if (rows_[p].kind == FieldKind::list && rows_[p].item_names == ItemNames::one_cell) return false;
        }
        return true;
    }

private:
    const FactField* rows_;
    std::size_t parent_[N] = {};
};

// A column's name, made at compile time.
using ColumnName = FixedText<40>;

// One column: a field, the items of the lists above it, and for a time
// which of its two forms.
struct ColumnRef {
    std::size_t field = kNoField;
    FieldItems items{};
    TimeForm form = TimeForm::text;
};

namespace field_names_detail {

// What stands for item `item` of `list` in its members' column names.
constexpr ColumnName item_word(const FactField& list, std::size_t item) {
    ColumnName word;
    switch (list.item_names) {
        case ItemNames::one_cell: description_fault("a \"%s\" in a name below a list of any length"); break;
        case ItemNames::numbered: word.append_number(item + 1); break;
        case ItemNames::numbered_from_0: word.append_number(item); break;
        case ItemNames::aid_words:
            if (item < std::size(kAidWords)) word.append(fixed_text(kAidWords[item]));
            break;
        case ItemNames::control_words:
            if (item < std::size(kControlWords)) word.append(fixed_text(kControlWords[item]));
            break;
    }
    return word;
}

}  // namespace field_names_detail

// The name of a column of `rows`: its row's name, each "%s" filled by the
// item of the next list above it, the outermost first.
template <std::size_t N>
constexpr ColumnName column_name(const FieldTree<N>& tree, const ColumnRef& column) {
    std::string_view pattern = tree.row(column.field).column_view(column.form);
    const FieldItems lists = tree.lists_above(column.field);
    ColumnName name;
    std::size_t level = 0;
    for (std::size_t at = pattern.find("%s"); at != std::string_view::npos; at = pattern.find("%s")) {
        name.append(pattern.substr(0, at));
        if (level < lists.size() && lists[level] != kNoField) {
            name.append(field_names_detail::item_word(tree.row(lists[level]), column.items[level]).view());
        } else {
            description_fault("a \"%s\" in a column name with no list above it to fill it");
        }
        ++level;
        pattern.remove_prefix(at + 2);
    }
    name.append(pattern);
    if (level < lists.size() && lists[level] != kNoField) {
        description_fault("a column name below a list of fixed length without a \"%s\" for its item");
    }
    return name;
}

// Calls `use(ColumnRef)` for every column of `rows`, in their order.
template <std::size_t N, typename Use>
constexpr void for_each_column(const FieldTree<N>& tree, Use&& use) {
    for (std::size_t field = 0; field < N; ++field) {
        if (!tree.is_column(field)) continue;
        FieldItems counts = {1, 1};
        const FieldItems lists = tree.lists_above(field);
        for (std::size_t level = 0; level < lists.size(); ++level) {
            if (lists[level] != kNoField) counts[level] = tree.row(lists[level]).items;
        }
        const bool time = is_time_kind(tree.row(field).kind);
        for (std::size_t outer = 0; outer < counts[0]; ++outer) {
            for (std::size_t inner = 0; inner < counts[1]; ++inner) {
                use(ColumnRef{field, {outer, inner}, TimeForm::text});
                if (time) use(ColumnRef{field, {outer, inner}, TimeForm::ms});
            }
        }
    }
}

// The rows of `rows` hold together: a row names a column exactly when it is
// one, a time names its two, and every column name is its own.
template <std::size_t N, std::size_t Room = 256>
constexpr bool columns_hold(const FieldTree<N>& tree) {
    for (std::size_t field = 0; field < N; ++field) {
        const FactField& f = tree.row(field);
        if (tree.is_column(field) == f.column_view().empty()) {
            description_fault("a row that is a column without a name, or that names a column it is not");
        }
        if (is_time_kind(f.kind) != !f.column_view(TimeForm::ms).empty()) {
            description_fault("a time without its column of milliseconds");
        }
    }
    // Plain arrays, and the lengths compared first: the compilers limit the
    // steps of a constant, and most pairs of names differ in length.
    ColumnName names[Room] = {};
    std::size_t sizes[Room] = {};
    std::size_t count = 0;
    for_each_column(tree, [&](const ColumnRef& column) {
        const ColumnName name = column_name(tree, column);
        const std::size_t size = name.view().size();
        for (std::size_t k = 0; k < count; ++k) {
            if (sizes[k] == size && names[k] == name) description_fault("two values with the same column name");
        }
        if (count == Room) {
            description_fault("more columns than columns_hold has room for");
            return;
        }
        sizes[count] = size;
        names[count++] = name;
    });
    return true;
}

// The columns named in `names`, in that order. A name that no column of
// `rows` has, or a name twice, stops the build.
template <std::size_t Rows, std::size_t N, std::size_t W>
constexpr std::array<ColumnRef, N> columns_named(const FieldTree<Rows>& tree, const char (&names)[N][W]) {
    std::array<ColumnRef, N> columns{};
    bool found[N] = {};
    std::string_view wanted[N] = {};  // plain arrays: see columns_hold
    for (std::size_t k = 0; k < N; ++k) wanted[k] = fixed_text(names[k]);
    for_each_column(tree, [&](const ColumnRef& column) {
        const ColumnName name = column_name(tree, column);
        const std::size_t size = name.view().size();
        for (std::size_t k = 0; k < N; ++k) {
            if (!found[k] && wanted[k].size() == size && wanted[k] == name.view()) {
                found[k] = true;
                columns[k] = column;
            }
        }
    });
    for (std::size_t k = 0; k < N; ++k) {
        if (!found[k]) description_fault("a column that names no value of the description");
        for (std::size_t m = 0; m < k; ++m) {
            if (wanted[k] == wanted[m]) description_fault("a column twice");
        }
    }
    return columns;
}

inline constexpr FieldTree kFactTree(kFactFields);
static_assert(columns_hold(kFactTree));

// The tree of kFactFields.
constexpr std::size_t field_parent(std::size_t field) { return kFactTree.parent(field); }
constexpr std::size_t field_end(std::size_t field) { return kFactTree.end(field); }
// The slot of FieldAt::item that a list at this field uses for its items.
constexpr std::size_t list_level(std::size_t field) {
    const FieldItems lists = kFactTree.lists_above(field);
    return lists[0] == kNoField ? 0 : lists[1] == kNoField ? 1 : 2;
}
constexpr bool is_column_field(std::size_t field) { return kFactTree.is_column(field); }
constexpr ColumnName column_name(const ColumnRef& column) { return column_name(kFactTree, column); }

}  // namespace pitwise
