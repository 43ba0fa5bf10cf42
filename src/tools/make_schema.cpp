// Writes the JSON Schema of the JSON Lines records (doc/pitwise.schema.json)
// from the description of the facts (report/fact_fields.hpp): a program of
// the build. The tree gives the keys, which are required and which may be
// null; each value's kind gives its JSON type, a time's two members and a
// list's length; each row gives its description and any further keywords.
// What holds for a record as a whole (its title, its description, the keys
// each status brings) is written here.
//
//   pitwise_make_schema OUTPUT
#include <cstdio>
#include <string>
#include <string_view>

#include "report/field_names.hpp"
#include "report/json_text.hpp"

namespace pitwise {
namespace {

// Builds the schema as text by walking the flat table kFactFields, in which an object's members
// follow its own row and field_end gives the index just past them. main has a SchemaWriter make
// the record and then writes the result to the named file. Inside the writer, object_body calls
// value for its members and value calls object_body for nested objects, while leaf makes what fits
// on one line. The text grows in one string, so the order of calls is the order of the output, and
// commas and line ends are placed by hand.
constexpr char kTitle[] = "Pitwise JSON Lines record";
constexpr char kRecordDescription[] =
    "One line of `pitwise --json`: the facts of one GP3 hotlap or saved game, in the order the files were named. "
    "Text is UTF-8; names the game stores in ISO 8859-1 are converted. Every value the text report shows is here, "
    "typed; a file whose report ends early holds what the text report showed up to that point, and says where it "
    "ended in `report_end`. Version 3 of the records (each version has an `$id` of its own; versions 1 and 2 had "
    "others): version 2 had no `field`; version 1 named `weather.rain_percent` `rain_probability_percent`, `controller.aids[].marker` `log_marker`, "
    "`setup.pit_strategy.pit_stops` `stop_count` and `setup.pit_strategy.pit_stop_percents` `stop_percents`, and had "
    "no `image_digest`. The CSV (`--csv`) names each of its columns by the JSON path of its value, the keys joined by "
    "`_` (`car.times.race.laps_done` is `race_laps_done`), where the groups `car`, `car.times`, `controller`, "
    "`setup`, `weather` and `setup.pit_strategy` add nothing (`car.driver` is `driver`); the main form of an object "
    "is named by the object alone (`track.name` is `track`, `release.text` is `release`, `report_end.reason` is "
    "`report_end`, `weather.custom` is `weather`, `setup.pit_strategy.automatic` is `pit_strategy`); a time's text "
    "is named by the time and its milliseconds with `_ms` (`car.times.lap.time` gives `lap_time` and "
    "`lap_time_ms`); an aid's or a control's values by its name (`auto_brake_marker`, `clutch_lsz_percent`), a "
    "wheel's by its number from 0 (`wheel_2`), other list items by their number from 1 (`leading_pair_1`); and "
    "`car.number` keeps its group's name (`car_number`), as `car.id`, `car.id_byte`, `setup.car_id` and "
    "`setup.track` would (they have no CSV column).";

// The two members of a time.
constexpr char kTimeMs[] =
    "The time in milliseconds; null for no time (a stored count with any of its top four bits set, or a qualifying "
    "time of 0).";
// Raw JSON members, put into the schema without quoting. The maximum is 2^28 - 1, the largest
// 32-bit count whose top four bits are clear. Both keywords apply to numbers only, so a null still
// passes.
constexpr char kTimeMsKeywords[] = R"("minimum": 0, "maximum": 268435455)";
constexpr char kTimeText[] =
    "The text report's form: `M:SS.mmm` for a lap (`1:24.509`), `HhMMmSS.mmms` for a race (`0h18m45.927s`), dashes "
    "for no time (`-:--.---`, `------------`), `n/a` for a qualifying time of 0.";

// The keys each status brings, beyond what every record holds.
constexpr char kByStatus[] = R"(  "allOf": [
    {
      "if": {"properties": {"status": {"enum": ["error", "ignored"]}}},
      "then": {
        "required": ["message"],
        "propertyNames": {"enum": ["file", "status", "warnings", "message", "image_digest"]}
      }
    },
    {
      "if": {"properties": {"status": {"const": "stopped"}}},
      "then": {
        "required": ["message", "report_end", "release", "kind", "track", "level", "frame_rate", "race_type", "session", "weather", "car", "controller", "setup"],
        "properties": {
          "report_end": {"type": "object", "properties": {"reason": {"const": "controller_log_past_image"}}},
          "car": {"type": "object"},
          "controller": {"type": "null"},
          "setup": {"type": "null"}
        }
      }
    },
    {
      "if": {"properties": {"status": {"const": "reported"}}},
      "then": {
        "required": ["report_end", "release", "kind", "track", "level", "frame_rate", "race_type", "session", "weather", "car", "controller", "setup"],
        "not": {"required": ["message"]},
        "properties": {
          "report_end": {"properties": {"reason": {"enum": ["session_not_started", "player_car_not_found", "no_setup_stored"]}}}
        }
      }
    }
  ])";

// One writer makes one schema: record() appends to out_, so it is called once, and take() after
// it.
class SchemaWriter {
public:
    // Moves the text out, so the writer is of no further use afterwards.
    std::string take() { return std::move(out_); }

    void record() {
        out_ += "{\n";
        line(2, "\"$schema\": \"https://json-schema.org/draft/2020-12/schema\",");
        line(2, "\"$id\": " + quoted(kRecordSchemaId) + ",");
        line(2, "\"title\": " + quoted(kTitle) + ",");
        line(2, "\"description\": " + quoted(kRecordDescription) + ",");
        // object_body leaves its last line open after the closing brace, so that the comma for the
        // next keyword can follow directly.
        object_body(kNoField, 2);
        out_ += ",\n";
        // Already JSON, indented for this depth, so it must not go through quoted().
        out_ += kByStatus;
        out_ += "\n}\n";
    }

private:
    // The result has its quotation marks and escapes. Keywords that are JSON already (FactField's
    // `schema`, kTimeMsKeywords) are added without it.
    static std::string quoted(std::string_view text) {
        std::string out;
        append_json_string(out, text);
        return out;
    }
    // Ends the line, so it suits only text whose comma is already known; where a comma may still
    // follow, the callers append to out_ themselves.
    void line(std::size_t indent, std::string_view text) {
        out_.append(indent, ' ');
        out_ += text;
        out_ += '\n';
    }

    // The keys of `field`'s members (the record's own keys for kNoField),
    // an inline group's members among them.
    template <typename Visit>
    static void for_each_member(std::size_t field, Visit visit) {
        // Stepping by field_end skips the members of members. Say a field at 4 ends at 9 and its
        // first member, at 5, ends at 7: the walk visits 5 and 7, and stops at 9. For the record
        // itself it starts at row 0.
        const std::size_t end = field == kNoField ? kFactFieldCount : field_end(field);
        for (std::size_t i = field == kNoField ? 0 : field + 1; i < end; i = field_end(i)) {
            // An inline group has no key of its own, so its members are visited as if they were
            // the parent's, with the flag set. `visit` is copied into the recursion; what it keeps
            // must be captured by reference, or the counts and commas made inside the group would
            // be lost.
            if (kFactFields[i].kind == FieldKind::inline_group) for_each_member(i, visit);
            else visit(i, field != kNoField && kFactFields[field].kind == FieldKind::inline_group);
        }
    }

    // A nullable object, for example, gives ["object", "null"], any other "object".
    static std::string type_of(const FactField& f, std::string_view type) {
        return f.marked(kNullableMark) ? "[\"" + std::string(type) + "\", \"null\"]" : quoted(type);
    }

    // "type", "additionalProperties", "required" and "properties" of an object
    // (of each item of a list of objects: an item is never null, the list may be).
    void object_body(std::size_t field, std::size_t indent, bool items = false) {
        // This also keeps kNoField, which is not a row, from being used as an index below.
        const bool plain = field == kNoField || items;
        const std::string type = plain ? quoted("object") : type_of(kFactFields[field], "object");
        line(indent, "\"type\": " + type + ",");
        line(indent, "\"additionalProperties\": false,");
        std::string required;
        // The members are walked twice, because "required" is written before "properties". A
        // member of an inline group is left out here, as the group may be absent, but still
        // appears in the second walk: with additionalProperties false, a key not listed there
        // would be refused.
        for_each_member(field, [&](std::size_t member, bool in_optional_group) {
            if (in_optional_group || kFactFields[member].marked(kOptionalMark)) return;
            required += (required.empty() ? "" : ", ") + quoted(kFactFields[member].key_view());
        });
        // With nothing required this is an empty list, which the schema draft allows.
        line(indent, "\"required\": [" + required + "],");
        line(indent, "\"properties\": {");
        bool first = true;
        for_each_member(field, [&](std::size_t member, bool) {
            // value() ends without a line break, so the comma lands right behind the member
            // before.
            if (!first) out_ += ",\n";
            first = false;
            out_.append(indent + 2, ' ');
            out_ += quoted(kFactFields[member].key_view()) + ": ";
            value(member, indent + 2);
        });
        out_ += '\n';
        out_.append(indent, ' ');
        out_ += "}";
    }

    // A list's next row tells its sort: without a key it describes the item itself, with a key it
    // is the first member of an object. A list of lists of plain values is a leaf too, through the
    // recursion.
    static bool is_leaf(std::size_t field) {
        const FactField& f = kFactFields[field];
        if (f.kind == FieldKind::object || is_time_kind(f.kind)) return false;
        // A list of values is one line; a list of objects is not.
        return f.kind != FieldKind::list || (kFactFields[field + 1].key_view().empty() && is_leaf(field + 1));
    }

    // A value that fits on one line: its description, type and keywords.
    static std::string leaf(std::size_t field) {
        const FactField& f = kFactFields[field];
        std::string text = "{";
        if (!f.description.empty()) text += "\"description\": " + quoted(f.description);
        // With an enum or const the permitted values say enough and no type is written. A nullable
        // mark then adds nothing: null passes only if the keywords list it.
        const bool words = f.schema.find("\"enum\"") != std::string_view::npos ||
                           f.schema.find("\"const\"") != std::string_view::npos;
        const auto add = [&text](std::string_view member) {
            // A size of 1 is the opening brace alone, so the first member gets no comma whether or
            // not there is a description.
            if (text.size() > 1) text += ", ";
            text += member;
        };
        if (!words) add("\"type\": " + type_of(f, json_type(f.kind)));
        if (f.kind == FieldKind::list) {
            add("\"items\": " + leaf(field + 1));
            // A length of 0 in the row means no fixed length; 4, say, gives both bounds as 4.
            if (f.items > 0) add("\"minItems\": " + std::to_string(f.items) + ", \"maxItems\": " + std::to_string(f.items));
        }
        // The row's keywords are JSON members without braces or a leading comma.
        if (!f.schema.empty()) add(f.schema);
        return text + "}";
    }

    // The key and its colon are already on the line. `indent` is that of the key, where the
    // closing brace goes too; the line is left open for the caller's comma.
    void value(std::size_t field, std::size_t indent) {
        const FactField& f = kFactFields[field];
        if (is_leaf(field)) {
            out_ += leaf(field);
            return;
        }
        out_ += "{\n";
        // The comma can be fixed here, since a type follows in all three branches.
        if (!f.description.empty()) line(indent + 2, "\"description\": " + quoted(f.description) + ",");
        // A time's two members are written out here instead of being walked as rows.
        if (is_time_kind(f.kind)) {
            // The mark lets the whole time be null; apart from that, "ms" alone may be null while
            // "text" stays a string.
            line(indent + 2, "\"type\": " + type_of(f, "object") + ",");
            line(indent + 2, "\"additionalProperties\": false,");
            line(indent + 2, "\"required\": [\"ms\", \"text\"],");
            line(indent + 2, "\"properties\": {");
            line(indent + 4, "\"ms\": {\"description\": " + quoted(kTimeMs) + ", \"type\": [\"integer\", \"null\"], " +
                                 kTimeMsKeywords + "},");
            line(indent + 4, "\"text\": {\"description\": " + quoted(kTimeText) + ", \"type\": \"string\"}");
            out_.append(indent + 2, ' ');
            out_ += "}";
        } else if (f.kind == FieldKind::list) {  // of objects
            line(indent + 2, "\"type\": " + type_of(f, "array") + ",");
            out_.append(indent + 2, ' ');
            out_ += "\"items\": {\n";
            // The members of the item are the rows below the list's own row, hence `field` again.
            // A nullable mark has gone to the array above, not to the item.
            object_body(field, indent + 4, true);
            out_ += "\n";
            out_.append(indent + 2, ' ');
            out_ += "}";
            if (f.items > 0) {
                out_ += ",\n";
                out_.append(indent + 2, ' ');
                out_ += "\"minItems\": " + std::to_string(f.items) + ",\n";
                out_.append(indent + 2, ' ');
                out_ += "\"maxItems\": " + std::to_string(f.items);
            }
            if (!f.schema.empty()) out_ += ",\n" + std::string(indent + 2, ' ') + std::string(f.schema);
        } else {
            // No type is written here, because object_body writes it, the nullable mark included,
            // into the braces opened above.
            object_body(field, indent + 2);
            if (!f.schema.empty()) out_ += ",\n" + std::string(indent + 2, ' ') + std::string(f.schema);
        }
        out_ += '\n';
        out_.append(indent, ' ');
        out_ += "}";
    }

    std::string out_;
};

}  // namespace
}  // namespace pitwise

int main(int argc, char** argv) {
    // A wrong call ends with 2, a file that cannot be written with 1.
    if (argc != 2) {
        std::fputs("usage: pitwise_make_schema OUTPUT\n", stderr);
        return 2;
    }
    pitwise::SchemaWriter writer;
    writer.record();
    // The text is complete before the file is opened, since opening it for writing empties what
    // was there.
    const std::string schema = writer.take();
    // Binary mode keeps the line feeds as they are on Windows too.
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(schema.data(), 1, schema.size(), out) == schema.size();
    // fclose comes first so that the file is closed even after a short write. Its own result
    // counts as well, because buffered bytes may reach the disk only then.
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
