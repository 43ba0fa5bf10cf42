// The one rule that names a value in the CSV (and in the list of fields
// that other programs read) from its place in the JSON record.
//
// A column's name is the JSON keys on the value's path, joined by '_':
// `session.race.laps_done` is `session_race_laps_done`, with these rules:
//  - The groups `car`, `car.times`, `controller`, `setup`, `weather` and
//    `setup.pit_strategy` add nothing to their members' names:
//    `car.driver` is `driver`, `controller.sh_percent` is `sh_percent`.
//  - The main form of an object is named by the object alone: `track.name`
//    is `track`, `release.text` is `release`, `report_end.reason` is
//    `report_end`, `weather.custom` is `weather`.
//  - A time has two columns, its text by its own name and its milliseconds
//    with `_ms`: `car.times.lap.time` is `lap_time` and `lap_time_ms`.
//  - A list's items are named by what they are: an aid or a control by its
//    name (`controller.aids[0].marker` is `auto_brake_marker`,
//    `controller.controls[0].lsz_percent` is `clutch_lsz_percent`), a wheel
//    by its number from 0 (`setup.wheels[2].text` is `wheel_2`), any other
//    item by its number from 1 (`setup.leading_pair[0]` is
//    `leading_pair_1`). A list of any length is one cell (`warnings`).
//  - A value whose key alone says too little keeps its group's name:
//    `car_number`, `car_id`, `car_id_byte`, `setup_car_id`, `setup_track`.
// Every value has a name of its own; the CSV holds some of them
// (report/csv_columns.hpp).
//
// Everything here is constexpr: the CSV's columns are found by name when
// the program is compiled.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "report/fact_fields.hpp"

namespace pitwise {

inline constexpr std::size_t kNoField = kFactFieldCount;

// The items of the lists above a value, the outermost first.
using FieldItems = std::array<std::size_t, 2>;

// A column's name, built at compile time.
class ColumnName {
public:
    constexpr std::string_view view() const { return std::string_view(text_, size_); }
    // A hash of the name (FNV-1a): names are told apart by it first, which
    // keeps the compile-time search within the compilers' step limits.
    constexpr std::uint32_t hash() const { return hash_; }
    static constexpr std::uint32_t hash_of(std::string_view text) {
        std::uint32_t hash = kHashStart;
        for (const char c : text) hash = next_hash(hash, c);
        return hash;
    }
    constexpr void append(std::string_view part) {
        if (size_ + part.size() >= sizeof text_) {
            description_fault("a column name longer than ColumnName holds");
            return;
        }
        for (const char c : part) {
            text_[size_++] = c;
            hash_ = next_hash(hash_, c);
        }
    }
    // Appends `part` after a '_', or alone when the name is still empty.
    constexpr void join(std::string_view part) {
        if (size_ > 0 && !part.empty()) append("_");
        append(part);
    }

private:
    static constexpr std::uint32_t kHashStart = 2166136261u;
    static constexpr std::uint32_t next_hash(std::uint32_t hash, char c) {
        return (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }

    char text_[40] = {};
    std::size_t size_ = 0;
    std::uint32_t hash_ = kHashStart;
};

namespace field_names_detail {

// The row above each row (kNoField for the record's own keys), in a plain
// array: std::array's operator[] is a call, and calls count against the
// compilers' limit of steps for a constant.
struct FieldParents {
    std::size_t of[kFactFieldCount] = {};
};

constexpr FieldParents parents() {
    FieldParents parent;
    for (std::size_t i = 0; i < kFactFieldCount; ++i) {
        parent.of[i] = kNoField;
        for (std::size_t j = i; j-- > 0;) {
            if (kFactFields[j].depth < kFactFields[i].depth) {
                parent.of[i] = j;
                break;
            }
        }
        if (kFactFields[i].depth > 0 && parent.of[i] == kNoField) description_fault("a field deeper than the one before");
        if (parent.of[i] != kNoField && kFactFields[i].depth != kFactFields[parent.of[i]].depth + 1) {
            description_fault("a field two levels deeper than the one before it");
        }
    }
    return parent;
}

inline constexpr FieldParents kParents = parents();

}  // namespace field_names_detail

constexpr std::size_t field_parent(std::size_t field) { return field_names_detail::kParents.of[field]; }

// The row after the field and all of its members.
constexpr std::size_t field_end(std::size_t field) {
    std::size_t end = field + 1;
    while (end < kFactFieldCount && kFactFields[end].depth > kFactFields[field].depth) ++end;
    return end;
}

// How many lists hold the field: the slot of FieldAt::item that a list at
// this field uses for its items.
constexpr std::size_t list_level(std::size_t field) {
    std::size_t level = 0;
    for (std::size_t p = field_parent(field); p != kNoField; p = field_parent(p)) {
        if (kFactFields[p].kind == FieldKind::list) ++level;
    }
    return level;
}

// A field whose items are not columns of their own: below a list of any
// length.
constexpr bool in_one_cell_list(std::size_t field) {
    for (std::size_t p = field_parent(field); p != kNoField; p = field_parent(p)) {
        if (kFactFields[p].kind == FieldKind::list && kFactFields[p].item_names == ItemNames::one_cell) return true;
    }
    return false;
}

// A field that is a column: a value, a time (two columns) or a list of any
// length, but no object, group or list whose items have columns.
constexpr bool is_column_field(std::size_t field) {
    const FactField& f = kFactFields[field];
    if (f.kind == FieldKind::object || f.kind == FieldKind::inline_group) return false;
    if (f.kind == FieldKind::list && f.item_names != ItemNames::one_cell) return false;
    return !in_one_cell_list(field);
}

namespace field_names_detail {

constexpr void append_number(ColumnName& name, std::size_t number) {
    char digits[20] = {};
    std::size_t size = 0;
    do {
        digits[size++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    char text[20] = {};
    for (std::size_t i = 0; i < size; ++i) text[i] = digits[size - 1 - i];
    name.join(std::string_view(text, size));
}

// "Auto Brake" as "auto_brake".
constexpr void append_snake(ColumnName& name, std::string_view title) {
    char text[32] = {};
    if (title.size() >= sizeof text) {
        description_fault("an item name too long");
        return;
    }
    for (std::size_t i = 0; i < title.size(); ++i) {
        const char c = title[i];
        text[i] = c == ' ' ? '_' : (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    name.join(std::string_view(text, title.size()));
}

constexpr ColumnName own_name(std::size_t field, const FieldItems& items);

// The name of a list's item: what the item's members start with.
constexpr ColumnName item_name(std::size_t list, const FieldItems& items);

// What the names of a field's members start with.
constexpr ColumnName member_prefix(std::size_t field, const FieldItems& items) {
    if (field == kNoField) return {};
    const FactField& f = kFactFields[field];
    if (f.kind == FieldKind::list) return item_name(field, items);
    if (f.kind == FieldKind::inline_group || f.marked(kGroupMark)) return member_prefix(field_parent(field), items);
    return own_name(field, items);
}

// The name of an object itself (a group's too) or of a list's item.
constexpr ColumnName object_name(std::size_t field, const FieldItems& items) {
    return kFactFields[field].kind == FieldKind::list ? item_name(field, items) : own_name(field, items);
}

constexpr ColumnName item_name(std::size_t list, const FieldItems& items) {
    const FactField& f = kFactFields[list];
    const std::size_t item = items[list_level(list)];
    ColumnName name;
    switch (f.item_names) {
        case ItemNames::one_cell: return own_name(list, items);
        case ItemNames::numbered:
            name = own_name(list, items);
            append_number(name, item + 1);
            return name;
        case ItemNames::wheels:
            name = member_prefix(field_parent(list), items);
            name.join("wheel");
            append_number(name, item);
            return name;
        case ItemNames::aid_names:
            name = member_prefix(field_parent(list), items);
            append_snake(name, kAidNames[item]);
            return name;
        case ItemNames::control_names:
            name = member_prefix(field_parent(list), items);
            append_snake(name, kControlNames[item]);
            return name;
    }
    return name;
}

constexpr ColumnName own_name(std::size_t field, const FieldItems& items) {
    const FactField& f = kFactFields[field];
    const std::size_t parent = field_parent(field);
    if (f.marked(kMainMark)) return object_name(parent, items);
    if (f.key_view().empty()) return member_prefix(parent, items);  // a list's value: its item's name
    ColumnName name = f.marked(kKeepsGroupMark) ? object_name(parent, items) : member_prefix(parent, items);
    name.join(f.key_view());
    return name;
}

}  // namespace field_names_detail

// One column: a field, the items of the lists above it, and for a time
// which of its two forms.
struct ColumnRef {
    std::size_t field = kNoField;
    FieldItems items{};
    TimeForm form = TimeForm::text;
};

constexpr ColumnName column_name(const ColumnRef& column) {
    ColumnName name = field_names_detail::own_name(column.field, column.items);
    if (is_time_kind(kFactFields[column.field].kind) && column.form == TimeForm::ms) name.append("_ms");
    return name;
}

// Calls `use(ColumnRef)` for every column the description names, in the
// order of the JSON record.
template <typename Use>
constexpr void for_each_column(Use&& use) {
    for (std::size_t field = 0; field < kFactFieldCount; ++field) {
        if (!is_column_field(field)) continue;
        // The lists above the field, the outermost first, and their item counts.
        FieldItems counts = {1, 1};
        for (std::size_t p = field_parent(field); p != kNoField; p = field_parent(p)) {
            if (kFactFields[p].kind != FieldKind::list) continue;
            if (list_level(p) >= counts.size()) description_fault("lists nested deeper than FieldItems holds");
            else counts[list_level(p)] = kFactFields[p].items;
        }
        const bool time = is_time_kind(kFactFields[field].kind);
        for (std::size_t outer = 0; outer < counts[0]; ++outer) {
            for (std::size_t inner = 0; inner < counts[1]; ++inner) {
                use(ColumnRef{field, {outer, inner}, TimeForm::text});
                if (time) use(ColumnRef{field, {outer, inner}, TimeForm::ms});
            }
        }
    }
}

// The columns named in `names`, in that order. A name that no value has, or
// that two have, stops the build.
template <std::size_t N, std::size_t W>
constexpr std::array<ColumnRef, N> columns_named(const char (&names)[N][W]) {
    // Plain arrays: std::array's operator[] is a call, and calls count
    // against the compilers' limit of steps for a constant.
    std::string_view wanted[N] = {};
    std::uint32_t wanted_hash[N] = {};
    for (std::size_t k = 0; k < N; ++k) {
        wanted[k] = std::string_view(names[k]);
        wanted_hash[k] = ColumnName::hash_of(wanted[k]);
    }
    std::array<ColumnRef, N> columns{};
    bool found[N] = {};
    for_each_column([&](const ColumnRef& column) {
        const ColumnName name = column_name(column);
        const std::uint32_t hash = name.hash();
        for (std::size_t k = 0; k < N; ++k) {
            if (wanted_hash[k] == hash && wanted[k] == name.view()) {
                if (found[k]) description_fault("two values with the same column name");
                found[k] = true;
                columns[k] = column;
            }
        }
    });
    for (std::size_t k = 0; k < N; ++k) {
        if (!found[k]) description_fault("a CSV column that names no value of the description");
        for (std::size_t m = 0; m < k; ++m) {
            if (wanted[k] == wanted[m]) description_fault("a CSV column twice");
        }
    }
    return columns;
}

namespace field_names_detail {

// Every column the description names: each within ColumnName, none twice.
constexpr bool column_names_unique() {
    constexpr std::size_t kRoom = 256;
    std::uint32_t hashes[kRoom] = {};
    ColumnRef columns[kRoom] = {};
    std::size_t count = 0;
    for_each_column([&](const ColumnRef& column) {
        const ColumnName name = column_name(column);
        const std::uint32_t hash = name.hash();
        if (name.view().empty()) description_fault("a column with no name");
        for (std::size_t k = 0; k < count; ++k) {
            if (hashes[k] == hash && column_name(columns[k]).view() == name.view()) {
                description_fault("two values with the same column name");
            }
        }
        if (count == kRoom) {
            description_fault("more columns than column_names_unique has room for");
            return;
        }
        hashes[count] = name.hash();
        columns[count++] = column;
    });
    return true;
}

static_assert(column_names_unique());

}  // namespace field_names_detail

}  // namespace pitwise
