// The JSON Lines record of a file: the tree of the description
// (report/fact_fields.hpp) written as one JSON object, key by key in its
// order. doc/pitwise.schema.json describes the same keys.
#include <string>

#include "pitwise/writers.hpp"
#include "report/field_names.hpp"
#include "report/field_texts.hpp"
#include "report/json_text.hpp"

namespace pitwise {
namespace {

// What the writer needs of each row, found once when the library is
// compiled, side by side for the loop over the members: the row's kind, the
// row after its members, its key as JSON text (`"key":`), the slot of
// FieldAt::item its items take and whether they are plain values. Plain
// values only: the getters, which the loader would have to place, stay in
// kFactFields.
struct RowPlan {
    JsonKey key;
    std::uint16_t end = 0;
    FieldKind kind = FieldKind::text;
    std::uint8_t level = 0;
    bool values = false;
};
static_assert(sizeof(FactField::key) + 2 <= JsonKey::kRoom, "every key's JSON text fits a JsonKey");
static_assert(kFactFieldCount < 0xFFFF, "a row's end fits RowPlan::end");

// Plain arrays: see FieldTree (report/field_names.hpp).
struct RecordPlan {
    RowPlan rows[kFactFieldCount];
};

constexpr RecordPlan record_plan() {
    RecordPlan plan;
    for (std::size_t field = 0; field < kFactFieldCount; ++field) {
        RowPlan& row = plan.rows[field];
        row.kind = kFactFields[field].kind;
        row.end = static_cast<std::uint16_t>(field_end(field));
        row.key = json_key(kFactFields[field].key_view());
        if (kFactFields[field].kind == FieldKind::list) {
            row.level = static_cast<std::uint8_t>(list_level(field));
            row.values = field + 1 < row.end && kFactFields[field + 1].key_view().empty();
        }
    }
    return plan;
}
inline constexpr RecordPlan kPlan = record_plan();

class RecordWriter {
public:
    RecordWriter(JsonBuilder& json, const FileFacts& facts, std::string_view file_name)
        : json_(json), at_{facts, file_name, scratch_} {
        scratch_.reserve(kScratchRoom);
    }

    // The value of `field`, without its key.
    void value(std::size_t field) { write(field, kFactFields[field].get(at_)); }

    // The members of `field` (the record itself for kNoField).
    void members(std::size_t field) {
        const std::size_t end = field == kNoField ? kFactFieldCount : kPlan.rows[field].end;
        for (std::size_t i = field == kNoField ? 0 : field + 1; i < end; i = kPlan.rows[i].end) member(i);
    }

private:
    // Room for the texts made for values (a wheel's, the digest's) without
    // growing; a longer one (a file name) grows it.
    static constexpr std::size_t kScratchRoom = 64;

    // A key and its value; nothing for an absent value. Each value is
    // written before the next is read (FieldAt::kept).
    [[gnu::always_inline]] void member(std::size_t field) {
        const RowPlan& row = kPlan.rows[field];
        const FieldValue value = kFactFields[field].get(at_);
        switch (value.type()) {  // a key and a plain value in one piece
            case FieldValue::Type::absent: return;
            case FieldValue::Type::null: json_.key_null(row.key); return;
            case FieldValue::Type::flag: json_.key_boolean(row.key, value.flag_value()); return;
            case FieldValue::Type::number: json_.key_integer(row.key, value.number_value()); return;
            // texts and doubles: the key, and the builder's own call
            case FieldValue::Type::utf8: json_.key_text(row.key).string(value.text_value()); return;
            case FieldValue::Type::latin1: json_.key_text(row.key).latin1(value.text_value()); return;
            case FieldValue::Type::real: json_.key_text(row.key).real(value.real_value()); return;
            default: keyed(field, value); return;
        }
    }

    // The key and the value of any other type: kept out of the loop over
    // the members, which most values leave at once, so that the loop needs
    // few registers.
    [[gnu::noinline]] void keyed(std::size_t field, FieldValue value) {
        if (value.type() == FieldValue::Type::present && kPlan.rows[field].kind == FieldKind::inline_group) {
            members(field);
            return;
        }
        json_.key_text(kPlan.rows[field].key);
        write(field, value);
    }

    void write(std::size_t field, FieldValue value) {
        switch (value.type()) {
            case FieldValue::Type::absent:
            case FieldValue::Type::null: json_.null(); return;
            case FieldValue::Type::present:
                json_.begin_object();
                members(field);
                json_.end_object();
                return;
            case FieldValue::Type::items: write_items(field, value.item_count()); return;
            case FieldValue::Type::flag: json_.boolean(value.flag_value()); return;
            case FieldValue::Type::number: json_.integer(value.number_value()); return;
            case FieldValue::Type::real: json_.real(value.real_value()); return;  // null for infinity
            case FieldValue::Type::utf8: json_.string(value.text_value()); return;
            case FieldValue::Type::latin1: json_.latin1(value.text_value()); return;
            case FieldValue::Type::time: {
                const std::uint32_t raw = value.raw_time();
                json_.begin_object().key_text(R"("ms":)");
                if (is_time(raw)) json_.integer(raw); else json_.null();
                json_.key_text(R"("text":)").string(time_text(kPlan.rows[field].kind, raw).view()).end_object();
                return;
            }
            case FieldValue::Type::no_time:
                json_.begin_object().key_text(R"("ms":)").null().key_text(R"("text":)").string("n/a").end_object();
                return;
        }
    }

    // A list: its items are the value of its one member with no key, or
    // objects of its members.
    void write_items(std::size_t list, std::size_t count) {
        const std::size_t level = kPlan.rows[list].level;
        const bool values = kPlan.rows[list].values;
        json_.begin_array();
        for (std::size_t k = 0; k < count; ++k) {
            at_.item[level] = k;
            if (values) {
                write(list + 1, kFactFields[list + 1].get(at_));
            } else {
                json_.begin_object();
                members(list);
                json_.end_object();
            }
        }
        json_.end_array();
    }

    JsonBuilder& json_;
    std::string scratch_;
    FieldAt at_;
};

// The row of the field's list: found once, when the library is compiled.
constexpr std::size_t field_list_row() {
    for (std::size_t i = 0; i < kFactFieldCount; ++i) {
        if (kFactFields[i].depth == 1 && kFactFields[i].key_view() == "field") return i;
    }
    return kFactFieldCount;
}
inline constexpr std::size_t kFieldListRow = field_list_row();
static_assert(kFieldListRow < kFactFieldCount, "the description has the field's list");

}  // namespace

void append_field_json(JsonBuilder& json, const FileFacts& facts, std::string_view file_name) {
    const ReportFacts* report = facts.report();
    if (report == nullptr || !report->field) {
        json.null();
        return;
    }
    RecordWriter(json, facts, file_name).value(kFieldListRow);
}

void write_json_record(OutputSink& out, std::string_view file_name, const FileFacts& facts) {
    // A whole record, names and all, in one allocation: a saved game's field
    // takes some 600 bytes a car.
    const ReportFacts* report = facts.report();
    std::string line;
    line.reserve(4096 + (report != nullptr && report->field ? report->field->cars.size() * 768 : 0));
    JsonBuilder json(line);
    json.begin_object();
    RecordWriter(json, facts, file_name).members(kNoField);
    json.end_object();
    line.push_back('\n');
    out.write(line);
}

}  // namespace pitwise
