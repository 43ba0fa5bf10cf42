// The parts the description of the facts (report/fact_fields.hpp) is made
// of: what kind of value each field is, how a field is read from a record,
// and the value it reads.
//
// A field is one row of a table in the order of the JSON record. Its depth
// places it in the tree: the rows after an object or a list that are deeper
// than it are its members. A list's members describe one item: a lone member
// with no key makes a list of values (`leading_pair`), several make a list
// of objects (`aids`).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/fixed_text.hpp"
#include "pitwise/facts.hpp"
#include "report/time_text.hpp"

namespace pitwise {

// What a value is. The kind fixes its JSON type and how a CSV cell shows it.
enum class FieldKind : std::uint8_t {
    object,        // a JSON object of the fields below it
    inline_group,  // fields written at their parent's level, all of them or none (the report's keys)
    list,          // a JSON array of items
    text,          // text in UTF-8: a file name, a message, a name the game stores
    name,          // a name from the game's tables (a track, a level, a tyre, ...)
    word,          // one of a fixed set of words ("reported", "hotlap", "analog", ...)
    report_text,   // the text report's form of a number ("1.13", "25.6", "07/12/8/04/10/0520/60.0")
    flag,          // true or false
    count,         // a whole number from 0
    integer,       // a whole number that may be negative (a position, a power)
    index,         // a stored number that selects a name
    percent,       // a whole percentage
    real,          // a decimal number, written in its shortest exact form
    lap_time,      // a time: {"ms", "text"}, the text as "M:SS.mmm"
    race_time,     // a time: {"ms", "text"}, the text as "HhMMmSS.mmms"
    digest,        // 32 lower-case hexadecimal digits
};

// The kind's name in the field list (pitwise/fields.hpp).
constexpr std::string_view kind_text(FieldKind kind) {
    switch (kind) {
        case FieldKind::object: return "object";
        case FieldKind::inline_group: return "group";
        case FieldKind::list: return "list";
        case FieldKind::text: return "text";
        case FieldKind::name: return "name";
        case FieldKind::word: return "word";
        case FieldKind::report_text: return "report text";
        case FieldKind::flag: return "flag";
        case FieldKind::count: return "count";
        case FieldKind::integer: return "integer";
        case FieldKind::index: return "index";
        case FieldKind::percent: return "percent";
        case FieldKind::real: return "real";
        case FieldKind::lap_time: return "lap time";
        case FieldKind::race_time: return "race time";
        case FieldKind::digest: return "digest";
    }
    return {};
}

// The JSON type of a value of the kind.
constexpr std::string_view json_type(FieldKind kind) {
    switch (kind) {
        case FieldKind::object:
        case FieldKind::inline_group:
        case FieldKind::lap_time:
        case FieldKind::race_time: return "object";
        case FieldKind::list: return "array";
        case FieldKind::flag: return "boolean";
        case FieldKind::count:
        case FieldKind::integer:
        case FieldKind::index:
        case FieldKind::percent: return "integer";
        case FieldKind::real: return "number";
        case FieldKind::text:
        case FieldKind::name:
        case FieldKind::word:
        case FieldKind::report_text:
        case FieldKind::digest: return "string";
    }
    return {};
}

// The two forms of a time, each a column of its own: its text and its
// milliseconds.
enum class TimeForm : std::uint8_t { text, ms };

inline constexpr bool is_time_kind(FieldKind kind) {
    return kind == FieldKind::lap_time || kind == FieldKind::race_time;
}

// The text of a time of that kind.
inline TimeText time_text(FieldKind kind, std::uint32_t raw) {
    return kind == FieldKind::race_time ? race_time_text(raw) : lap_time_text(raw);
}

// Marks of a field.
enum FieldMark : std::uint8_t {
    kNullableMark = 1 << 0,  // JSON null when the file has none
    kOptionalMark = 1 << 1,  // the key is left out when the file has none
};

// What stands for a list's item in the column names of its members (each
// "%s" of a name, the outermost list's item first).
enum class ItemNames : std::uint8_t {
    one_cell,         // a list of any length: one cell (its getter gives the cell's text), no "%s"
    numbered,         // the item's number from 1: "leading_pair_%s" is "leading_pair_1"
    numbered_from_0,  // the item's number from 0, as the game numbers the wheels: "wheel_0"
    aid_words,        // the aid's word of kAidWords: "%s_marker" is "auto_brake_marker"
    control_words,    // the control's word of kControlWords: "%s_mode" is "clutch_mode"
};

// The aids and controls (kAidNames, kControlNames) as words of column names.
inline constexpr char kAidWords[][16] = {"auto_brake", "auto_gear", "spin_recovery", "indestructible",
                                         "best_line", "best_gear", "throttle_help", "steering_help"};
inline constexpr char kControlWords[][16] = {"clutch", "brake", "throttle", "steering"};
static_assert(std::size(kAidWords) == kAidNames.size() && std::size(kControlWords) == kControlNames.size());

// How a CSV cell shows a flag.
enum class FlagWords : std::uint8_t { true_false, custom_realistic, automatic_manual, star_blank };

inline constexpr std::string_view flag_word(FlagWords words, bool value) {
    switch (words) {
        case FlagWords::true_false: return value ? "true" : "false";
        case FlagWords::custom_realistic: return value ? "custom" : "realistic";
        case FlagWords::automatic_manual: return value ? "automatic" : "manual";
        case FlagWords::star_blank: return value ? "*" : "";
    }
    return {};
}

// A value read from a record for one field: a plain value of 16 bytes,
// returned in registers and never destroyed. A text is viewed, never held:
// it lives in the record, in a literal, or in the scratch string the writer
// lends through FieldAt (FieldAt::kept), where it stays until the writer
// reads the next value.
class FieldValue {
public:
    enum class Type : std::uint8_t {
        absent,   // the key is left out
        null,     // JSON null, an empty cell
        present,  // an object or group that the file has
        items,    // a list: the number of its items
        flag,
        number,
        real,
        utf8,
        latin1,   // ISO 8859-1, as the game stores its texts
        time,     // a stored count of milliseconds (with its "no time" bits)
        no_time,  // a time the file does not hold, shown "n/a"
    };

    static constexpr FieldValue absent() { return FieldValue(Type::absent); }
    static constexpr FieldValue null() { return FieldValue(Type::null); }
    static constexpr FieldValue present_if(bool present) { return FieldValue(present ? Type::present : Type::null); }
    // `cell` is the CSV cell of a list shown in one cell (a literal, or a
    // text FieldAt::kept).
    static constexpr FieldValue items(std::size_t count, std::string_view cell = {}) {
        FieldValue v = viewed(Type::items, cell);
        v.count_ = static_cast<std::uint16_t>(count);
        return v;
    }
    static constexpr FieldValue flag(bool value) {
        FieldValue v(Type::flag);
        v.number_ = value ? 1 : 0;
        return v;
    }
    static constexpr FieldValue number(std::int64_t value) {
        FieldValue v(Type::number);
        v.number_ = value;
        return v;
    }
    template <typename T>
    static constexpr FieldValue number_or_null(const std::optional<T>& value) {
        return value ? number(static_cast<std::int64_t>(*value)) : null();
    }
    static constexpr FieldValue real(double value) {
        FieldValue v(Type::real);
        v.real_ = value;
        return v;
    }
    // Text that outlives the value: in the record, a literal, or kept by FieldAt::kept.
    static constexpr FieldValue text(std::string_view utf8) { return viewed(Type::utf8, utf8); }
    template <typename T, typename = std::enable_if_t<std::is_same_v<T, std::string>>>
    static FieldValue text(T&&) = delete;  // a temporary string would dangle: FieldAt::kept keeps it
    static constexpr FieldValue latin1(std::string_view latin1) { return viewed(Type::latin1, latin1); }
    static constexpr FieldValue time(std::uint32_t raw) {
        FieldValue v(Type::time);
        v.number_ = raw;
        return v;
    }
    static constexpr FieldValue time_or_none(const std::optional<std::uint32_t>& raw) {
        return raw ? time(*raw) : FieldValue(Type::no_time);
    }

    constexpr Type type() const { return type_; }
    constexpr bool is_set() const { return type_ != Type::absent && type_ != Type::null; }
    constexpr bool flag_value() const { return number_ != 0; }
    constexpr std::int64_t number_value() const { return number_; }
    constexpr std::size_t item_count() const { return count_; }
    constexpr std::uint32_t raw_time() const { return static_cast<std::uint32_t>(number_); }
    constexpr double real_value() const { return real_; }
    // The text of utf8 and latin1 values; the cell of a list.
    constexpr std::string_view text_value() const { return {text_, size_}; }

private:
    constexpr explicit FieldValue(Type type) : type_(type) {}
    static constexpr FieldValue viewed(Type type, std::string_view text) {
        FieldValue v(type);
        v.text_ = text.data();
        v.size_ = static_cast<std::uint32_t>(text.size());
        return v;
    }

    union {
        std::int64_t number_ = 0;
        double real_;
        const char* text_;
    };
    std::uint32_t size_ = 0;   // a text's bytes
    std::uint16_t count_ = 0;  // a list's items: the longest list, the field, has 22
    Type type_;
};
static_assert(sizeof(FieldValue) == 16 && std::is_trivially_copyable_v<FieldValue> &&
                  std::is_trivially_destructible_v<FieldValue>,
              "a FieldValue comes back from its getter in two registers");

// Where a field is read: the file's record and name, and the items of the
// lists being written (the outermost list first). The writers call a
// field's getter only when every object, group and list above it is
// present, so a getter may take them for granted.
//
// A text made for a value goes to the writer's scratch string (kept): the
// writer uses each value before it reads the next one, from any row.
struct FieldAt {
    const FileFacts& facts;
    std::string_view file_name;
    std::string& scratch;
    bool cells = false;  // the CSV's cells of lists shown in one cell are wanted
    std::array<std::size_t, 2> item{};

    const ReportFacts& report() const { return *facts.report(); }
    const SessionFacts& session() const { return report().session; }
    const CarFacts& car() const { return *report().car; }
    const HotlapTimes* hotlap() const { return std::get_if<HotlapTimes>(&car().times); }
    const SavedGameTimes* saved_game() const { return std::get_if<SavedGameTimes>(&car().times); }
    const RaceResult& race() const { return *saved_game()->race; }
    const ControllerFacts& controller() const { return *report().controller; }
    const AidFacts& aid() const { return controller().aids[item[0]]; }
    const ControlFacts& control() const { return controller().controls[item[0]]; }
    const SetupFacts& setup() const { return *report().setup; }
    const PitStrategy& pit() const { return *setup().pit_strategy; }

    // `text` copied to the scratch string, as a value.
    FieldValue kept(std::string_view text) const {
        scratch.assign(text);
        return FieldValue::text(scratch);
    }
    // The scratch string emptied, for a text to be made in it.
    std::string& scratch_text() const {
        scratch.clear();
        return scratch;
    }
};

using FieldGetter = FieldValue (*)(const FieldAt&);

// One row of the description.
struct FactField {
    char key[24] = {};  // the JSON key; empty for a list's values and for an inline group
    // The name of its column in the CSV and the field list, "%s" standing
    // for the items of the lists above it; empty for an object, a group and
    // a list whose items have columns of their own, and below a list of any
    // length. A time has two: its text and its milliseconds.
    char column[32] = {};
    char ms_column[32] = {};
    FieldKind kind = FieldKind::text;
    std::uint8_t depth = 0;  // 0: a key of the record itself
    std::uint8_t marks = 0;  // FieldMark bits
    std::uint8_t items = 0;  // a list's fixed number of items; 0 for any number (ItemNames::one_cell)
    ItemNames item_names = ItemNames::one_cell;
    FlagWords words = FlagWords::true_false;
    FieldGetter get = nullptr;  // objects, groups: present or null; lists: their items
    // For the JSON Schema of the records (doc/pitwise.schema.json): what the
    // value is, and the schema's keywords for it beyond what its kind, the
    // tree and its marks give, as JSON members (`"minimum": 0`, `"enum": [...]`).
    std::string_view description;
    std::string_view schema;

    constexpr FactField described(std::string_view text, std::string_view keywords = {}) const {
        FactField f = *this;
        f.description = text;
        f.schema = keywords;
        return f;
    }
    constexpr std::string_view key_view() const { return fixed_text(key); }
    constexpr std::string_view column_view(TimeForm form = TimeForm::text) const {
        return form == TimeForm::ms ? fixed_text(ms_column) : fixed_text(column);
    }
    constexpr bool marked(FieldMark mark) const { return (marks & mark) != 0; }
};

// A fault in the description. Not constexpr: met while the description is
// read at compile time, it stops the build with the reason in its argument.
// Every row is read so (the static_asserts of report/field_names.hpp), so it
// is never met at run time.
inline void description_fault(const char* /*reason*/) {}

template <std::size_t Width>
constexpr void copy_text(char (&to)[Width], std::string_view text, const char* fault) {
    if (text.size() >= Width) description_fault(fault);
    for (std::size_t i = 0; i < text.size() && i + 1 < Width; ++i) to[i] = text[i];
}

// Rows of the description, by what they hold: a value or an object, a time
// (with its two columns), a flag, a list.
constexpr FactField field_row(std::uint8_t depth, std::string_view key, std::string_view column, FieldKind kind,
                              FieldGetter get, std::uint8_t marks = 0) {
    FactField f;
    copy_text(f.key, key, "a key longer than FactField::key holds");
    copy_text(f.column, column, "a column name longer than FactField::column holds");
    if (is_time_kind(kind)) description_fault("a time is a time_row, with its two columns");
    f.kind = kind;
    f.depth = depth;
    f.marks = marks;
    f.get = get;
    return f;
}
constexpr FactField time_row(std::uint8_t depth, std::string_view key, std::string_view text_column,
                             std::string_view ms_column, FieldKind kind, FieldGetter get, std::uint8_t marks = 0) {
    FactField f = field_row(depth, key, text_column, FieldKind::text, get, marks);
    if (!is_time_kind(kind)) description_fault("a time_row of a kind that is no time");
    copy_text(f.ms_column, ms_column, "a column name longer than FactField::ms_column holds");
    f.kind = kind;
    return f;
}
constexpr FactField flag_row(std::uint8_t depth, std::string_view key, std::string_view column, FieldGetter get,
                             std::uint8_t marks = 0, FlagWords words = FlagWords::true_false) {
    FactField f = field_row(depth, key, column, FieldKind::flag, get, marks);
    f.words = words;
    return f;
}
// `column`: the cell of a list of any length; empty for a list of fixed length.
constexpr FactField list_row(std::uint8_t depth, std::string_view key, std::string_view column, std::uint8_t items,
                             ItemNames names, FieldGetter get, std::uint8_t marks = 0) {
    FactField f = field_row(depth, key, column, FieldKind::list, get, marks);
    f.items = items;
    f.item_names = names;
    return f;
}

}  // namespace pitwise
