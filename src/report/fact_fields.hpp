// The one description of the facts: every value of the JSON and CSV
// records, with its JSON key, the name of its column, its kind and how it is
// read from a file's record. The JSON writer writes this tree; the CSV
// (report/csv_columns.hpp) and the list of fields for other programs
// (pitwise/fields.hpp) take their columns' names from it; doc/pitwise.schema.json
// describes the same keys (a test holds the two together).
//
// A new value is one row here, in its place in the JSON record, with the
// name of its column; a new CSV column is also that name at the end of the
// CSV's list. The rows are in the order of the JSON record; depth places
// each in the tree (fact_field.hpp). The names follow the JSON paths (the
// schema's description says how), but each is written here as it is: the
// build checks that every value has one of its own (report/field_names.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/text_encoding.hpp"
#include "report/fact_field.hpp"
#include "report/fact_texts.hpp"
#include "report/field_texts.hpp"

namespace pitwise {

// The JSON Schema that describes these records; a new version of the
// records is a new $id.
inline constexpr std::string_view kRecordSchemaId = "urn:uuid:3b3e256a-26a9-4fb1-928b-b362b7993b8a";

// 32 lower-case hexadecimal digits, the bytes in their order (high half first).
inline void append_image_digest_text(std::string& out, const ImageDigest& digest) {
    // Each digit sits at the index equal to its value, so a number from 0 to 15 picks its digit
    // directly. The letters are lower case because the pattern in the image_digest row allows no
    // others.
    constexpr std::string_view kHex = "0123456789abcdef";
    // Two digits for a byte and no room for a terminating null, so the text has to be appended
    // with an explicit length. The size follows the type: 32 characters stand for a digest of 16
    // bytes.
    char text[2 * sizeof(ImageDigest)];
    // sizeof counts bytes while digest[i] picks an element; the two agree as long as an element of
    // ImageDigest is one byte wide. A digest held in wider words would need a different loop.
    for (std::size_t i = 0; i < sizeof(ImageDigest); ++i) {
        // The high four bits come first, as hexadecimal is read: the byte 0x3B shifted right by 4
        // gives 3, the digit 3.
        text[2 * i] = kHex[digest[i] >> 4];
        // The mask keeps the low four bits: 0x3B leaves 11, the digit b. Byte 0 fills positions 0
        // and 1, byte 1 positions 2 and 3, and the last byte ends the array exactly.
        text[2 * i + 1] = kHex[digest[i] & 0xF];
    }
    // Adds to what out already holds. A caller that wants the digest alone passes an empty string,
    // as the image_digest row does with scratch_text.
    out.append(text, sizeof text);
}

namespace fact_fields_detail {

using K = FieldKind;
using V = FieldValue;
using At = FieldAt;
// A mark only declares what may stand in the record; it does not produce it. The getter has to
// return the matching value itself, null for kNullable and absent for kOptional, so a getter that
// starts or stops doing so needs its row's mark changed with it.
constexpr std::uint8_t kNullable = kNullableMark, kOptional = kOptionalMark;

// The lap that the time and split rows of a hotlap read. It dereferences hotlap(), which is null
// for a saved game, so it may be called only below the lap object, whose getter has tested that.
// The time and both splits go through here and so come from the same choice of lap. The result is
// a value of its own: what is taken from it must be copied, not viewed.
inline LapTimes hotlap_lap(const At& a) { return hotlap_lap_shown(*a.hotlap()); }
// The car being written. item[0] is its index in the field, also inside the unplaced list, whose
// own index is item[1]. It needs a report with a field and an index below cars.size(); the field
// row's getter answers for the first and its item count for the second. The result refers into the
// record, so a name viewed through it stays good after the getter returns.
inline const FieldCar& car_of(const At& a) { return a.report().field->cars[a.item[0]]; }
template <TimeText (*Text)(std::uint32_t)>
V time_text_or_null(const At& a, const std::optional<std::uint32_t>& ms) {
    // The object that Text makes is gone at the end of this statement, so kept copies its
    // characters to the scratch string before the value is returned. The test is for a missing
    // time, not for zero: a count of 0 that is present would still be formatted.
    return ms ? a.kept(Text(*ms).view()) : V::null();
}
// Gives one split of a lap, for hotlaps and saved games alike; the member pointer says which of
// the two to take.
inline V split_of(const LapTimes& lap, std::uint32_t Splits::*split) {
    // The splits are one optional pair, so the split1 and split2 rows of a lap are null together
    // and no lap shows just one of them. V::time copies the number, which is why lap may be a
    // temporary, as it is when it comes from hotlap_lap.
    return lap.splits ? V::time((*lap.splits).*split) : V::null();
}

// clang-format off
inline constexpr FactField kFactFields[] = {
    // Every record.
    field_row(0, "file", "file", K::text, [](const At& a) {
        // scratch_text empties the string, which may still hold the text of the value read before;
        // otherwise the name would be added behind it. This has to stay a reference: a local copy
        // would be gone before the writer reads the value.
        std::string& name = a.scratch_text();
        // The conversion is done here, so the value counts as UTF-8 and cell_text takes it
        // unchanged. A lone byte 0xE9, for example, becomes the two bytes C3 A9. Texts returned
        // with V::latin1 are converted later, by the CSV's cell_text.
        append_utf8_or_latin1(name, a.file_name);
        // name refers to the scratch string, which outlives the getter, so it may be viewed. For a
        // temporary std::string this call would not compile, as that overload is deleted.
        return V::text(name); })
            .described(
                "The file name as given on the command line, as UTF-8: its valid UTF-8 sequences as they are, and "
                "any other byte read as ISO 8859-1."),
    field_row(0, "status", "status", K::word, [](const At& a) { return V::text(record_status(a.facts)); })
            .described(
                "What became of the file: `reported` (a report was made, maybe ending early: see `report_end`), "
                "`error` (refused; the text report prints `*** ` and `message`), `ignored` (too short to be a GP3 "
                "data file; the text report prints nothing) or `stopped` (the controller log runs past the game "
                "data: the record ends after the car summary, where the text report stops the run with internal "
                "error 1).", R"("enum": ["reported", "error", "ignored", "stopped"])"),
    list_row(0, "warnings", "warnings", 0, ItemNames::one_cell, [](const At& a) {
        // A yes or no turned into a list of one item or none. The text given with the one item is
        // what the CSV cell shows, so it has to be the same words as the item row below returns;
        // with no items the text is empty and so is the cell.
        return a.facts.checksum_mismatch ? V::items(1, "checksum error") : V::items(0); })
            .described(
                "Warnings about the file; `checksum error` when the checksum stored at its end does not match its "
                "contents (the text report's `Warning: checksum error`).", R"("uniqueItems": true)"),
      field_row(1, "", "", K::word, [](const At&) { return V::text("checksum error"); })
            .described("", R"("enum": ["checksum error"])"),
    field_row(0, "message", "message", K::text, [](const At& a) {
        // The test uses the same function as the status row, so the key is there exactly when that
        // row says something other than reported. The value is absent rather than null, to go with
        // the kOptional mark; in the CSV both give an empty cell. Otherwise the message is brought
        // to UTF-8 and copied to the scratch string, so the converted text need not live on.
        return record_status(a.facts) == "reported"
                   ? V::absent() : a.kept(utf8_or_latin1(record_message(a.facts, a.file_name))); },
        kOptional)
            .described(
                "Present unless the status is `reported`. For `error`, exactly the text the text report prints after "
                "`*** ` (such as `not a gp3 data file`); for `ignored` and `stopped`, a sentence saying why."),

    // A report: the session summary, then as far as the report goes.
    field_row(0, "", "", K::inline_group, [](const At& a) {
        // The gate to the rows of the report: their getters reach the record through report(),
        // which dereferences facts.report() without a test. column_value asks this group first,
        // and when it is not set returns null for, say, the release column without calling that
        // column's getter. The answer is absent and not null because an inline group has no key
        // that could hold a null.
        return a.facts.report() != nullptr ? V::present_if(true) : V::absent(); }, kOptional),
      field_row(1, "report_end", "", K::object, [](const At& a) {
          // Not set for a whole report, so the three rows below are then not read and their
          // columns stay empty. The functions that give the section, the reason and the text are
          // therefore called only for an end other than complete.
          return V::present_if(a.report().end != ReportEnd::complete); }, kNullable)
            .described("Null when the report is whole; else where and why it ends early."),
        field_row(2, "after", "report_end_after", K::word,
            [](const At& a) { return V::text(report_end_after(a.report().end)); })
            .described(
                "The last section of the report that the record holds: `session_summary` (release to weather), "
                "`car_summary` (the car, power and time lines) or `setup_heading` (everything but the setup).",
                R"("enum": ["session_summary", "car_summary", "setup_heading"])"),
        field_row(2, "reason", "report_end", K::word,
            [](const At& a) { return V::text(report_end_reason(a.report().end)); })
            .described(
                "Why: the session has not started, no car is marked as the player's, the controller log runs past "
                "the game data, or the player's car id or track lies outside the setup store.",
                R"("enum": ["session_not_started", "player_car_not_found", "controller_log_past_image", "no_setup_stored"])"),
        field_row(2, "text", "report_end_text", K::text,
            [](const At& a) { return a.kept(report_end_text(a.report())); })
            .described(
                "The line the text report prints there, without its indent (`Session has not been started yet`, "
                "`Player's car not found`, `Internal error! Error code 1`, `No setup stored for car id 63 at track "
                "16`)."),
      field_row(1, "release", "", K::object, [](const At&) { return V::present_if(true); })
            .described("The game release whose layout the file was read with."),
        field_row(2, "hundredths", "release_hundredths", K::integer,
            [](const At& a) { return V::number(a.session().release); })
            .described("The release in hundredths: 100 or 113 when detected, else the number given with -z."),
        field_row(2, "text", "release", K::report_text, [](const At& a) {
            // Made from the same stored number as the hundredths row: 113 gives 1.13 and 100 gives
            // 1.00. The text keeps the two decimals, which the shortest form of a real would drop.
            return a.kept(release_text(a.session().release)); })
            .described("The release as the report shows it (`%.2f` of hundredths / 100): `1.00`, `1.13`."),
        flag_row(2, "forced", "release_forced", [](const At& a) { return V::flag(a.session().release_forced); })
            .described("True when the release was given with -z rather than detected."),
      field_row(1, "kind", "kind", K::word, [](const At& a) {
          // Both words are literals, so the value can view them without a copy. They have to be
          // spelled as in the enum of this row, the space included; a change to one needs the same
          // change in the other.
          return V::text(a.session().is_hotlap ? "hotlap" : "saved game"); })
            .described("The file kind, from the image's hotlap flag.", R"("enum": ["hotlap", "saved game"])"),
      field_row(1, "track", "", K::object, [](const At&) { return V::present_if(true); })
            .described(
                "The track: its index (0 to 15 name a track) and its name as the report shows it (`???` outside "
                "0..15)."),
        field_row(2, "index", "track_index", K::index, [](const At& a) { return V::number(a.session().track_index); })
            .described("The number stored in the file."),
        field_row(2, "name", "track", K::name, [](const At& a) { return V::latin1(a.session().track_name); })
            .described("Its name as the text report shows it, in UTF-8."),
      field_row(1, "level", "", K::object, [](const At&) { return V::present_if(true); })
            .described("The difficulty level and its variant mark."),
        field_row(2, "index", "level_index", K::index, [](const At& a) { return V::number(a.session().level); })
            .described("The stored level: 0 Rookie to 4 Ace.", R"("minimum": 0)"),
        field_row(2, "name", "level", K::name, [](const At& a) { return V::latin1(a.session().level_name); })
            .described("The level's name (`Unknown` outside 0..4)."),
        field_row(2, "variant", "level_variant", K::count,
            [](const At& a) { return V::number(a.session().level_variant); })
            .described("The stored variant number.", R"("minimum": 0)"),
        field_row(2, "variant_mark", "level_variant_mark", K::word, [](const At& a) {
            // Views one character where it lies in the record. The length of 1 is given because no
            // terminator follows it, and the address has to be that of the record's member: a view
            // of a local copy would be left without its character once the getter returned.
            return V::latin1(std::string_view(&a.session().level_variant_char, 1)); })
            .described(
                "The mark the report prints after the level, by the variant's low two bits.",
                R"("enum": ["-", "/", "~", "?"])"),
      field_row(1, "frame_rate", "", K::object, [](const At&) { return V::present_if(true); })
            .described("The frame rate: 256 divided by the stored divisor, in frames per second."),
        field_row(2, "divisor", "frame_rate_divisor", K::count,
            [](const At& a) { return V::number(a.session().frame_rate_divisor); })
            .described("The stored divisor.", R"("minimum": 0)"),
        // 256 / divisor: infinite for a divisor of 0, which JSON cannot hold (null, an empty cell)
        field_row(2, "fps", "frame_rate", K::real, [](const At& a) { return V::real(a.session().frame_rate); },
                  kNullable)
            .described(
                "256 / divisor, exactly as computed (a double); null for a divisor of 0, whose rate is infinite, "
                "which JSON cannot hold."),
        field_row(2, "text", "frame_rate_text", K::report_text, [](const At& a) {
            // Formats the same double as the fps row, but also has something to show when it is
            // infinite: a divisor of 0 gives the text inf, while the CSV's frame_rate cell stays
            // empty because cell_text drops a real that is not finite. A divisor of 10 gives 25.6
            // in both.
            return a.kept(frame_rate_text(a.session().frame_rate)); })
            .described("The rate as the report shows it, with one decimal (`25.6`; `inf` for a divisor of 0)."),
      field_row(1, "race_type", "", K::object, [](const At&) { return V::present_if(true); })
            .described("The kind of event: its index and name (`???` outside 0..4)."),
        field_row(2, "index", "race_type_index", K::index,
            [](const At& a) { return V::number(a.session().race_type); })
            .described("The number stored in the file."),
        field_row(2, "name", "race_type", K::name, [](const At& a) { return V::latin1(a.session().race_type_name); })
            .described("Its name as the text report shows it, in UTF-8."),
      field_row(1, "session", "", K::object, [](const At&) { return V::present_if(true); })
            .described("The current session and its progress."),
        field_row(2, "mode", "session_mode", K::count, [](const At& a) { return V::number(a.session().session_mode); })
            .described("The stored session mode (0x80, 128, is the race).", R"("minimum": 0, "maximum": 255)"),
        field_row(2, "name", "session", K::name, [](const At& a) { return V::latin1(a.session().session_name); })
            .described("The session's name (`Unknown` for other modes)."),
        flag_row(2, "started", "session_started", [](const At& a) { return V::flag(a.session().session_started); })
            .described(
                "False when the file was saved before the session began; the report then ends after the weather."),
        field_row(2, "race", "", K::object, [](const At& a) { return V::present_if(a.session().race.has_value()); },
                  kNullable)
            .described("The race's distance and laps; null in any other session."),
          field_row(3, "distance_percent", "session_race_distance_percent", K::percent, [](const At& a) {
              // The race object above has tested the optional, so it can be dereferenced here and
              // in the two rows after it. The depth of 3 is what ties them to that test; at depth
              // 2 they would be read in a practice session too, where there is no race to read.
              return V::number(a.session().race->distance_percent); })
            .described("The race distance in percent of the full distance.", R"("minimum": 0)"),
          field_row(3, "laps_total", "session_race_laps_total", K::count,
              [](const At& a) { return V::number(a.session().race->laps_total); })
            .described("The race's number of laps.", R"("minimum": 0)"),
          field_row(3, "laps_done", "session_race_laps_done", K::count,
              [](const At& a) { return V::number(a.session().race->laps_done); })
            .described(
                "The laps the session has run (the text report shows it only when no player's car is found).",
                R"("minimum": 0)"),
        field_row(2, "timed", "", K::object, [](const At& a) { return V::present_if(a.session().timed.has_value()); },
                  kNullable)
            .described("A timed session's length and time left; null for the race and unlimited practice."),
          field_row(3, "minutes", "session_timed_minutes", K::count,
              [](const At& a) { return V::number(a.session().timed->minutes); })
            .described("The session's length in minutes.", R"("minimum": 0)"),
          field_row(3, "time_left", "session_timed_time_left", K::count,
              [](const At& a) { return V::number(a.session().timed->time_left); })
            .described("The time left as the game counts it.", R"("minimum": 0)"),
          field_row(3, "time_left_hex", "session_timed_time_left_hex", K::report_text, [](const At& a) {
              // Takes the whole timed part and formats the same count as the row above in base 16:
              // 1443 is 5 * 256 + 10 * 16 + 3 and shows as 5a3. As report_text it is not counted
              // among the numeric columns.
              return a.kept(time_left_text(*a.session().timed)); })
            .described("The same in lower-case hexadecimal, as the report shows it (`5a3`)."),
      field_row(1, "weather", "", K::object, [](const At&) { return V::present_if(true); })
            .described("The weather setting."),
        flag_row(2, "custom", "weather", [](const At& a) { return V::flag(a.session().rain_percent.has_value()); }, 0,
                 FlagWords::custom_realistic)
            .described("True for custom weather, false for realistic."),
        field_row(2, "rain_percent", "rain_percent", K::percent, [](const At& a) {
            // Reads the optional that also decides the custom flag, so the two cannot disagree:
            // custom weather with no chance of rain gives 0, realistic weather gives null and an
            // empty cell. Zero and null must therefore not be treated alike.
            return V::number_or_null(a.session().rain_percent); }, kNullable)
            .described("The probability of rain in percent; null with realistic weather.", R"("minimum": 0)"),

      // From "player's car found" on.
      field_row(1, "car", "", K::object, [](const At& a) { return V::present_if(a.report().car.has_value()); },
                kNullable)
            .described(
                "The player's car with its names and times; null when the report ends before it (session not "
                "started, player's car not found)."),
        flag_row(2, "found_by_search", "found_by_search", [](const At& a) { return V::flag(a.car().found_by_search); })
            .described(
                "True when no car block named the player's car and the first record with the player's mark was taken "
                "(the report's `was driven by`)."),
        field_row(2, "id", "car_id", K::count, [](const At& a) { return V::number(a.car().car_id); })
            .described("The car id (the id byte's low six bits).", R"("minimum": 0, "maximum": 63)"),
        field_row(2, "id_byte", "car_id_byte", K::count, [](const At& a) { return V::number(a.car().car_id_byte); })
            .described(
                "The stored id byte, with the player's marks in bits 6 and 7.", R"("minimum": 0, "maximum": 255)"),
        field_row(2, "number", "car_number", K::count, [](const At& a) { return V::number(a.car().number); })
            .described("The racing number.", R"("minimum": 0)"),
        field_row(2, "driver", "driver", K::text, [](const At& a) { return V::latin1(a.car().driver); })
            .described("The driver's name, in UTF-8."),
        field_row(2, "team", "team", K::text, [](const At& a) { return V::latin1(a.car().team); })
            .described("The team's name, in UTF-8."),
        field_row(2, "engine", "engine", K::text, [](const At& a) { return V::latin1(a.car().engine); })
            .described("The engine's name, in UTF-8."),
        field_row(2, "power_raw", "power_raw", K::count, [](const At& a) { return V::number(a.car().power_raw); })
            .described("The stored power value.", R"("minimum": 0)"),
        field_row(2, "power_bhp", "power_bhp", K::integer, [](const At& a) { return V::number(a.car().power_bhp); })
            .described("The engine power in BHP: (raw * 25) >> 9."),
        field_row(2, "weight_lb", "weight_lb", K::count, [](const At& a) { return V::number(a.car().weight_lb); })
            .described("The stored weight in pounds.", R"("minimum": 0)"),
        field_row(2, "weight_kg", "weight_kg", K::real, [](const At& a) { return V::real(a.car().weight_kg); })
            .described("The weight in kg, weight_lb * 0.45359 (the report rounds it to whole kg)."),
        field_row(2, "fuel_x64", "fuel_x64", K::count, [](const At& a) { return V::number(a.car().fuel_x64); })
            .described("The stored fuel in 64ths of a lap.", R"("minimum": 0)"),
        field_row(2, "fuel_laps", "fuel_laps", K::real, [](const At& a) { return V::real(a.car().fuel_laps); })
            .described("The fuel on board in laps, fuel_x64 / 64 (the report shows one decimal)."),
        field_row(2, "times", "", K::object, [](const At&) { return V::present_if(true); })
            .described("The car's times: `lap` for a hotlap, the rest for a saved game."),
          // A hotlap's lap.
          field_row(3, "lap", "", K::object, [](const At& a) { return V::present_if(a.hotlap() != nullptr); },
                    kNullable)
            .described("A hotlap's lap time with its splits; null for a saved game."),
            flag_row(4, "car_found", "lap_car_found", [](const At& a) { return V::flag(a.hotlap()->lap.has_value()); })
            .described(
                "False when car block 0 holds no record of the player's car: the time is then none and the splits "
                "null."),
            flag_row(4, "from_fastest_lap", "lap_from_fastest_lap",
                [](const At& a) { return V::flag(a.hotlap()->from_fastest_lap); })
            .described("True when the first lap set held no time and the fastest lap is shown."),
            time_row(4, "time", "lap_time", "lap_time_ms", K::lap_time,
                [](const At& a) { return V::time(hotlap_lap(a).lap); })
            .described("The lap time."),
            time_row(4, "split1", "lap_split1", "lap_split1_ms", K::lap_time,
                [](const At& a) { return split_of(hotlap_lap(a), &Splits::split1); },
                      kNullable)
            .described("The first split time; null when the report leaves the splits out (a first split of 0)."),
            time_row(4, "split2", "lap_split2", "lap_split2_ms", K::lap_time,
                [](const At& a) { return split_of(hotlap_lap(a), &Splits::split2); },
                      kNullable)
            .described("The second split time; null when the report leaves the splits out (a first split of 0)."),
          // A saved game's race result, in a race.
          field_row(3, "race", "", K::object, [](const At& a) {
              // The order of the two tests matters: saved_game() is null for a hotlap, and the
              // second test dereferences it. Once both hold, the rows below can call a.race(),
              // which follows the same pointer and optional without testing them. The times are of
              // one kind at a time, so this object and the hotlap's lap are not both present.
              return V::present_if(a.saved_game() != nullptr && a.saved_game()->race.has_value()); }, kNullable)
            .described("A saved game's race time and position; null outside a race and for a hotlap."),
            field_row(4, "laps_done", "race_laps_done", K::count,
                [](const At& a) { return V::number(a.race().laps_done); })
            .described("The laps after which the race time stands.", R"("minimum": 0)"),
            time_row(4, "time", "race_time", "race_time_ms", K::race_time,
                [](const At& a) { return V::time(a.race().time); })
            .described("The race time."),
            field_row(4, "position", "race_position", K::integer,
                [](const At& a) { return V::number(a.race().position); })
            .described("The race position, 1-based."),
            field_row(4, "laps_completed", "race_laps_completed", K::integer,
                [](const At& a) { return V::number(a.race().laps_completed); })
            .described("The laps the car has completed."),
          field_row(3, "qualifying", "", K::object, [](const At& a) {
              // The same condition as for the race object, because the qualifying time and the
              // grid position are read from the same RaceResult; the two objects are present or
              // null together. The time inside may still be missing: time_or_none then gives n/a
              // in the qualifying_time cell and leaves the qualifying_time_ms cell empty.
              return V::present_if(a.saved_game() != nullptr && a.saved_game()->race.has_value()); }, kNullable)
            .described("A race's qualifying time and grid position; null outside a race and for a hotlap."),
            time_row(4, "time", "qualifying_time", "qualifying_time_ms", K::lap_time,
                [](const At& a) { return V::time_or_none(a.race().qualifying_time); })
            .described("The qualifying lap time; `ms` null and text `n/a` when none is stored (0)."),
            field_row(4, "grid_position", "qualifying_grid_position", K::integer,
                [](const At& a) { return V::number(a.race().grid_position); })
            .described("The grid position, 1-based; 0 when the car is not on the grid."),
          // A saved game's fastest lap.
          field_row(3, "fastest_lap", "", K::object,
              [](const At& a) { return V::present_if(a.saved_game() != nullptr); },
                    kNullable)
            .described("A saved game's fastest lap; null for a hotlap."),
            time_row(4, "time", "fastest_lap_time", "fastest_lap_time_ms", K::lap_time,
                [](const At& a) { return V::time(a.saved_game()->fastest.lap); })
            .described("The fastest lap time."),
            time_row(4, "split1", "fastest_lap_split1", "fastest_lap_split1_ms", K::lap_time, [](const At& a) {
                // Takes the split from the same lap as the time row above. Going through split_of
                // gives a saved game the same rule for missing splits as a hotlap.
                return split_of(a.saved_game()->fastest, &Splits::split1); }, kNullable)
            .described("Its first split time; null when the report leaves the splits out (a first split of 0)."),
            time_row(4, "split2", "fastest_lap_split2", "fastest_lap_split2_ms", K::lap_time, [](const At& a) {
                // The other member of the same pair, so it is null exactly when split1 is.
                return split_of(a.saved_game()->fastest, &Splits::split2); }, kNullable)
            .described("Its second split time; null when the report leaves the splits out (a first split of 0)."),
            field_row(4, "position", "fastest_lap_position", K::integer, [](const At& a) {
                // The object above asks only for a saved game, not for a race, so this position is
                // also filled for a practice or qualifying session. A car that is not in the order
                // keeps its 0 here, whereas the row of the same key in the field list gives null;
                // code that compares the two has to allow for that.
                return V::number(a.saved_game()->fastest_lap_position); })
            .described("The position in the fastest-lap order, 1-based; 0 when the car is not in it."),

      // A complete report (and one whose setup store has no setup for the car).
      field_row(1, "controller", "", K::object, [](const At& a) {
          // The rows for the aids, the controls and the closing values reach their data through
          // controller(), which dereferences this optional untested. When it is null their CSV
          // cells are all empty. An empty marker cell can thus mean either no mark or no
          // controller part; the aid's state cell beside it tells which, as it then holds a word.
          return V::present_if(a.report().controller.has_value()); }, kNullable)
            .described(
                "The eight driver aids, four controls and closing values; null when the report ends before them."),
        list_row(2, "aids", "", 8, ItemNames::aid_words, [](const At&) { return V::items(8); })
            .described("The eight driver aids, F1 to F8 in order."),
          field_row(3, "key", "%s_key", K::word, [](const At& a) {
              // Cuts two characters out of one literal: aid 0 starts at 0 and gives F1, aid 2
              // starts at 4 and gives F3, aid 7 starts at 14 and gives F8. The list's eight items
              // keep the start within the 16 characters. This works because each key name is two
              // characters long; a name such as F10 would shift the ones after it.
              return V::text(std::string_view("F1F2F3F4F5F6F7F8").substr(2 * a.item[0], 2)); })
            .described(
                "The game's key for the aid, F1 to F8.", R"("enum": ["F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8"])"),
          field_row(3, "name", "%s_name", K::word, [](const At& a) { return V::latin1(a.aid().name); })
            .described(
                "The aid's name.",
                R"("enum": ["Auto Brake", "Auto Gear", "Spin Recovery", "Indestructible", "Best Line", "Best Gear", "Throttle Help", "Steering Help"])"),
          field_row(3, "state", "%s", K::word, [](const At& a) { return V::latin1(a.aid().state); })
            .described(
                "`on` (switched on), `off` (offered, switched off), `on?` (switched on although not offered) or "
                "`---` (neither).", R"("enum": ["on", "on?", "off", "---"])"),
          flag_row(3, "enabled", "%s_enabled", [](const At& a) { return V::flag(a.aid().enabled); })
            .described("The aid is switched on."),
          flag_row(3, "available", "%s_available", [](const At& a) { return V::flag(a.aid().available); })
            .described("The game offers the aid."),
          // the report's "*": the controller log has a sample in which the aid was not in effect
          flag_row(3, "marker", "%s_marker",
              [](const At& a) { return V::flag(a.aid().logged); }, 0, FlagWords::star_blank)
            .described("The report's `*`: the controller log has a sample in which the aid was not in effect."),
        list_row(2, "controls", "", 4, ItemNames::control_words, [](const At&) { return V::items(4); })
            .described("The clutch, brake, throttle and steering, in that order."),
          field_row(3, "name", "%s_name", K::word, [](const At& a) { return V::latin1(a.control().name); })
            .described("The control.", R"("enum": ["Clutch", "Brake", "Throttle", "Steering"])"),
          field_row(3, "device", "%s_device", K::word, [](const At& a) {
              // The device and the mode are separate flags of the control, so the word here says
              // nothing about the word in the next row: an analog device can stand beside a
              // switched mode.
              return V::text(a.control().analog_device ? "analog" : "digital"); })
            .described("The input device.", R"("enum": ["analog", "digital"])"),
          field_row(3, "mode", "%s_mode", K::word, [](const At& a) {
              // analog is a word of both rows but its opposite differs, digital for a device and
              // switched for a mode. The words have to match the enum of their own row.
              return V::text(a.control().analog_mode ? "analog" : "switched"); })
            .described("The input mode.", R"("enum": ["analog", "switched"])"),
          field_row(3, "lsz_percent", "%s_lsz_percent", K::percent, [](const At& a) {
              // A missing percentage gives null and an empty cell, so a 0 in the cell is a real
              // percentage of 0. csv_column_numeric counts this column as numeric, and a rule that
              // compares its cells has to be ready for an empty one.
              return V::number_or_null(a.control().lsz_percent); }, kNullable)
            .described(
                "The control's lsz percentage; null unless its mode is analog (the report shows it only then).",
                R"("minimum": 0)"),
        field_row(2, "sh_percent", "sh_percent", K::percent,
            [](const At& a) { return V::number(a.controller().sh_percent); })
            .described("The SH percentage.", R"("minimum": 0)"),
        field_row(2, "max_lock_raw", "max_lock_raw", K::count,
            [](const At& a) { return V::number(a.controller().max_lock_raw); })
            .described("The stored maximum steering lock.", R"("minimum": 0)"),
        field_row(2, "max_lock", "max_lock", K::count, [](const At& a) { return V::number(a.controller().max_lock); })
            .described("The maximum steering lock as shown: (raw * 4096 + 5825) / 11650.", R"("minimum": 0)"),
        field_row(2, "rwcs_percent", "rwcs_percent", K::percent,
            [](const At& a) { return V::number(a.controller().rwcs_percent); })
            .described("The rwcs percentage.", R"("minimum": 0)"),

      // A complete report.
      field_row(1, "setup", "", K::object, [](const At& a) { return V::present_if(a.report().setup.has_value()); },
                kNullable)
            .described(
                "The setup in use for the player's car at this track; null when the report ends before it or when no "
                "setup is stored (then `report_end` says `no_setup_stored`)."),
        field_row(2, "car_id", "setup_car_id", K::count, [](const At& a) { return V::number(a.car().car_id); })
            .described("The car id whose setup this is (the player's car).", R"("minimum": 1, "maximum": 22)"),
        field_row(2, "track", "setup_track", K::index, [](const At& a) { return V::number(a.session().track_index); })
            .described("The track the setup is for.", R"("minimum": 0, "maximum": 15)"),
        list_row(2, "leading_pair", "", 2, ItemNames::numbered, [](const At&) { return V::items(2); })
            .described("The two setup numbers at the start of the report's setup line."),
          field_row(3, "", "leading_pair_%s", K::count,
              [](const At& a) { return V::number(a.setup().leading_pair[a.item[0]]); })
            .described("A stored byte.", R"("minimum": 0, "maximum": 255)"),
        field_row(2, "rear_front_balance", "rear_front_balance", K::count, [](const At& a) {
            // The number behind the two shares and the text below. A stored 28 is 28 / 8 = 3.5
            // points away from even, so the rear share is 53.5 and the front share 46.5. The CSV's
            // list of columns has the two shares but not this number.
            return V::number(a.setup().rear_front_balance); })
            .described("The stored rear:front balance, in eighths of a percent from 50:50.", R"("minimum": 0)"),
        field_row(2, "rear_percent", "rear_percent", K::real,
            [](const At& a) { return V::real(a.setup().rear_percent); })
            .described("The rear share in percent: 50 + balance / 8."),
        field_row(2, "front_percent", "front_percent", K::real,
            [](const At& a) { return V::real(a.setup().front_percent); })
            .described("The front share in percent: 50 - balance / 8."),
        field_row(2, "balance_text", "balance_text", K::report_text, [](const At& a) {
            // One text with both shares; the function is given the whole setup and makes, for a
            // stored 28, R53.500:46.500F. The kind report_text keeps it out of csv_text_cell, so
            // it gets no apostrophe in the CSV.
            return a.kept(balance_text(a.setup())); })
            .described("The balance as the report shows it (`R53.500:46.500F`)."),
        list_row(2, "row_of_six", "", 6, ItemNames::numbered, [](const At&) { return V::items(6); })
            .described("The six setup numbers after the balance."),
          field_row(3, "", "row_of_six_%s", K::count,
              [](const At& a) { return V::number(a.setup().row_of_six[a.item[0]]); })
            .described("A stored byte.", R"("minimum": 0, "maximum": 255)"),
        field_row(2, "lmh", "", K::object, [](const At&) { return V::present_if(true); })
            .described("The Low/Medium/High setting."),
          field_row(3, "setting", "lmh_setting", K::index,
              [](const At& a) { return V::number(a.setup().lmh_setting); })
            .described("The stored setting.", R"("minimum": 0)"),
          field_row(3, "name", "lmh", K::name, [](const At& a) { return V::latin1(a.setup().lmh_name); })
            .described("`Low`, `Medium`, `High`, or `???` past them."),
        field_row(2, "arb_front", "", K::object, [](const At&) { return V::present_if(true); })
            .described("The front anti-roll bar."),
          field_row(3, "index", "arb_front_index", K::index,
              [](const At& a) { return V::number(a.setup().arb_front_index); })
            .described("The stored index into the game's anti-roll-bar table.", R"("minimum": 0)"),
          field_row(3, "value", "arb_front", K::integer,
              [](const At& a) { return V::number_or_null(a.setup().arb_front); },
                    kNullable)
            .described("The table's value; null for an index past the table."),
          field_row(3, "text", "arb_front_text", K::report_text,
              [](const At& a) { return a.kept(arb_front_text(a.setup())); })
            .described(
                "The value as the report shows it, zero-padded (`03000`, `0150`), or question marks past the table."),
        field_row(2, "arb_rear", "", K::object, [](const At&) { return V::present_if(true); })
            .described("The rear anti-roll bar."),
          field_row(3, "index", "arb_rear_index", K::index,
              [](const At& a) { return V::number(a.setup().arb_rear_index); })
            .described("The stored index into the game's anti-roll-bar table.", R"("minimum": 0)"),
          field_row(3, "value", "arb_rear", K::integer,
              [](const At& a) { return V::number_or_null(a.setup().arb_rear); },
                    kNullable)
            .described("The table's value; null for an index past the table."),
          field_row(3, "text", "arb_rear_text", K::report_text,
              [](const At& a) { return a.kept(arb_rear_text(a.setup())); })
            .described(
                "The value as the report shows it, zero-padded (`03000`, `0150`), or question marks past the table."),
        field_row(2, "tyre", "", K::object, [](const At&) { return V::present_if(true); })
            .described("The setup's tyre type."),
          field_row(3, "code", "tyre_code", K::index, [](const At& a) { return V::number(a.setup().tyre_type); })
            .described("The stored compound code.", R"("minimum": 0, "maximum": 255)"),
          field_row(3, "name", "tyre", K::name, [](const At& a) { return V::latin1(a.setup().tyre_name); })
            .described("The compound's name (`???` past the table)."),
        field_row(2, "current_tyre", "", K::object, [](const At&) { return V::present_if(true); })
            .described("The compound the car runs on now (the report shows it when it differs from the setup's)."),
          field_row(3, "code", "current_tyre_code", K::index,
              [](const At& a) { return V::number(a.setup().current_tyre); })
            .described("The stored compound code.", R"("minimum": 0, "maximum": 255)"),
          field_row(3, "name", "current_tyre", K::name,
              [](const At& a) { return V::latin1(a.setup().current_tyre_name); })
            .described("The compound's name (`???` past the table)."),
        list_row(2, "wheels", "", 4, ItemNames::numbered_from_0, [](const At&) { return V::items(4); })
            .described("The four wheels' values, wheel 0 to 3 in order."),
          field_row(3, "wheel", "wheel_%s_wheel", K::count,
              [](const At& a) { return V::number(static_cast<std::int64_t>(a.item[0])); })
            .described(
                "The wheel's number, 0 to 3 (the report shows 2 and 3 on its first wheel line).",
                R"("minimum": 0, "maximum": 3)"),
          list_row(3, "values", "", 7, ItemNames::numbered, [](const At&) { return V::items(7); })
            .described(
                "The wheel's seven stored setup values, in the report's order (it shows the sixth times 10 and the "
                "seventh times 0.5)."),
            field_row(4, "", "wheel_%s_values_%s", K::count, [](const At& a) {
                // The indices are the other way round from the tree: the record is ordered by
                // value and then by wheel, while the lists here go by wheel and then by value.
                // item[0] is the wheel, from the outer list, and item[1] the value, from the inner
                // one. The first value of wheel 3 is wheel_table[0][3], and its column is
                // wheel_3_values_1, since wheels are numbered from 0 and values from 1.
                return V::number(a.setup().wheel_table[a.item[1]][a.item[0]]); })
            .described("A stored byte.", R"("minimum": 0, "maximum": 255)"),
          field_row(3, "text", "wheel_%s", K::report_text, [](const At& a) {
              // The text is built in place in the emptied scratch string, which saves a string of
              // its own for each wheel. The next wheel's text overwrites it, so the writer has to
              // use this one first.
              std::string& text = a.scratch_text();
              // item[0] is the wheel here as well: this row stands beside the values list and not
              // inside it, so there is no inner index to use.
              append_wheel_text(text, a.setup(), a.item[0]);
              // Views the scratch string that text refers to. The seven values are joined by
              // slashes, and without a comma or a quote in it append_csv_field writes the cell
              // unquoted.
              return V::text(text); })
            .described("The wheel as the report shows it (`07/12/8/04/10/0520/60.0`)."),
        // A race only.
        field_row(2, "pit_strategy", "", K::object, [](const At& a) {
            // pit() dereferences this optional without a test, so the rows below depend on this
            // answer. Outside a race they are not read and their four cells in the CSV are empty.
            return V::present_if(a.setup().pit_strategy.has_value()); }, kNullable)
            .described("The pit strategy in force; null outside a race."),
          flag_row(3, "automatic", "pit_strategy", [](const At& a) { return V::flag(a.pit().automatic); }, 0,
                   FlagWords::automatic_manual)
            .described("True for the automatic plan, false for the manual one."),
          field_row(3, "pit_stops", "pit_stops", K::count, [](const At& a) { return V::number(a.pit().stop_count); })
            .described("The plan's number of stops as stored (may exceed the four it holds).", R"("minimum": 0)"),
          // the first four stops' percentages; the cell adds ", ..." when more stops are planned
          list_row(3, "pit_stop_percents", "pit_stop_percents", 0, ItemNames::one_cell, [](const At& a) {
              // The length comes from shown_stops and not from the stored number of stops, which
              // can be larger than the number of percentages held. It is also the limit for the
              // item row below, which uses item[0] as an index into stop_percent. With six stops
              // planned, pit_stops says 6 while this list has four items.
              const std::size_t stops = a.pit().shown_stops();
              // The joined text is made only when cells is set, as write_csv_row and csv_cell do;
              // otherwise the count is enough and the scratch string is left alone. kept copies
              // the text there, and the list value then views that copy, so the cell stays good
              // until the next value is read. The items themselves come from the row below, one
              // number each.
              return a.cells ? V::items(stops, a.kept(stop_percents_text(a.pit())).text_value()) : V::items(stops); })
            .described(
                "The percentage stored for each of the first `pit_stops` stops, at most four (the CSV's cell shows "
                "them as `50%, 30%` and adds `, ...` when more stops are planned).", R"("maxItems": 4)"),
            field_row(4, "", "", K::percent, [](const At& a) { return V::number(a.pit().stop_percent[a.item[0]]); })
            .described("A stored byte.", R"("minimum": 0, "maximum": 255)"),
          field_row(3, "pitstops_done", "pitstops_done", K::count,
              [](const At& a) { return V::number(a.pit().pitstops_done); })
            .described("The pit stops made so far.", R"("minimum": 0)"),

      // A saved game's field: its 22 cars in classification order (pitwise/field.hpp).
      list_row(1, "field", "field", 0, ItemNames::one_cell, [](const At& a) {
          // The size given here limits item[0] for car_of, and with no field the value is null, so
          // the rows of the cars are not read. No cell text is passed: naming this column in the
          // CSV's list would give an empty cell. The rows below have no column names for the same
          // reason, as a list of cars does not fit into a row of fixed width.
          return a.report().field ? V::items(a.report().field->cars.size()) : V::null(); }, kNullable)
            .described(
                "A saved game's field: the 22 cars of its first car block as the session stood when it was saved, "
                "in classification order (in a race by race position, cars whose position cannot be placed after, "
                "by laps completed, more first, then race time; in another session by qualifying time, then fastest "
                "lap, cars without either last). Null for a hotlap. A value the file cannot place is null, and the "
                "car's `unplaced` names it.", R"("minItems": 22, "maxItems": 22)"),
        field_row(2, "position", "", K::integer, [](const At& a) { return V::number_or_null(car_of(a).position); },
                  kNullable)
            .described(
                "The car's place: its stored race position in a race (null when outside 1 to 22 or given twice); "
                "else its place by time, equal times sharing one (null without a time).",
                R"("minimum": 1, "maximum": 22)"),
        field_row(2, "car_number", "", K::count, [](const At& a) { return V::number_or_null(car_of(a).number); },
                  kNullable)
            .described("The racing number; null when the car id cannot be placed."),
        field_row(2, "driver", "", K::text, [](const At& a) { return V::latin1(car_of(a).driver); })
            .described("The driver; empty when the car id cannot be placed."),
        field_row(2, "team", "", K::text, [](const At& a) { return V::latin1(car_of(a).team); })
            .described("The team; empty when the car id cannot be placed."),
        field_row(2, "engine", "", K::text, [](const At& a) { return V::latin1(car_of(a).engine); })
            .described("The engine; empty when the car id cannot be placed."),
        field_row(2, "laps", "", K::count, [](const At& a) { return V::number(car_of(a).laps_completed); })
            .described("Laps completed."),
        field_row(2, "race_time_ms", "", K::count, [](const At& a) {
            // Read from the same optional as the text in the next row, so the two are present or
            // null together: 3131345 here is 0h52m11.345s there, 52 * 60 + 11 seconds and 345
            // thousandths.
            return V::number_or_null(car_of(a).race_time_ms); }, kNullable)
            .described("The race time in milliseconds; null when stored as no time or the car id cannot be placed."),
        field_row(2, "race_time", "", K::report_text, [](const At& a) { return time_text_or_null<race_time_text>(a, car_of(a).race_time_ms); },
                  kNullable)
            .described("The race time as the report shows it (`0h52m11.345s`)."),
        field_row(2, "gap", "", K::report_text, [](const At& a) {
            // Looked up once, so that the test and the text below are of the same car; as a
            // reference it copies nothing.
            const FieldCar& car = car_of(a);
            // The function is handed the optional as a whole and chooses the form itself: 12345 ms
            // becomes +12.345, a gap of two laps +2 laps. A car without a gap, such as the leader,
            // gets null and not a zero.
            return car.gap ? a.kept(field_gap_text(car.gap)) : V::null(); }, kNullable)
            .described(
                "Behind the leader: `+12.345` or `+1:02.345` in time, `+1 lap` or `+2 laps` for a car that has "
                "completed fewer laps in a race; behind the leader's qualifying time (its fastest lap when it has "
                "none) outside a race. Null for the leader and where no gap can be told."),
        field_row(2, "gap_ms", "", K::count, [](const At& a) {
            // The three gap rows each look up the car again, because a getter keeps nothing from
            // one call to the next; what they share is the record and the index in FieldAt.
            const FieldCar& car = car_of(a);
            // A lap count of 0 marks a gap in time. With 0 laps and 62345 ms this row gives 62345,
            // the next one null, and the text above is +1:02.345. With 1 lap this row is null
            // whatever ms holds, so a number here can be taken as the full gap. A gap of 0 ms is
            // still given as 0, not as null.
            return car.gap && car.gap->laps == 0 ? V::number(car.gap->ms) : V::null(); }, kNullable)
            .described("The gap in milliseconds; null when it is in laps or there is none."),
        field_row(2, "gap_laps", "", K::count, [](const At& a) {
            // The test of the optional has to come first in the next line, as both laps and ms are
            // read through it.
            const FieldCar& car = car_of(a);
            // The exact opposite of the test for gap_ms, so a car with a gap has a number in one
            // of the two rows and null in the other. A count of 0 laps does not get out as a
            // number, which the schema's minimum of 1 relies on.
            return car.gap && car.gap->laps != 0 ? V::number(car.gap->laps) : V::null(); }, kNullable)
            .described("The gap in laps; null when it is in time or there is none.", R"("minimum": 1)"),
        field_row(2, "fastest_lap_ms", "", K::count, [](const At& a) {
            // The text row that follows formats this same optional: 88334 here is 1:28.334 there.
            // Both are null when there is no fastest lap, and a change to where one is read from
            // has to be made in the other.
            return V::number_or_null(car_of(a).fastest_lap_ms); }, kNullable)
            .described("The fastest lap in milliseconds; null when stored as no time."),
        field_row(2, "fastest_lap", "", K::report_text, [](const At& a) { return time_text_or_null<lap_time_text>(a, car_of(a).fastest_lap_ms); },
                  kNullable)
            .described("The fastest lap as the report shows it (`1:28.334`)."),
        field_row(2, "split1_ms", "", K::count, [](const At& a) { return V::number_or_null(car_of(a).split1_ms); },
                  kNullable)
            .described("The fastest lap's first split in milliseconds; null when it has none (a first split of 0)."),
        field_row(2, "split2_ms", "", K::count, [](const At& a) { return V::number_or_null(car_of(a).split2_ms); },
                  kNullable)
            .described("The fastest lap's second split in milliseconds; null when it has none."),
        field_row(2, "fastest_lap_position", "", K::count, [](const At& a) {
            // The number is passed on as the record holds it, already counted from 1, so nothing
            // may be added here. A car outside the order has an empty optional and gives null,
            // which keeps 0 out of a value whose schema starts at 1.
            return V::number_or_null(car_of(a).fastest_lap_position); }, kNullable)
            .described("The place in the fastest-lap order, 1-based; null when the car is not in it.",
                       R"("minimum": 1, "maximum": 22)"),
        field_row(2, "grid", "", K::count, [](const At& a) { return V::number_or_null(car_of(a).grid); }, kNullable)
            .described("The grid position, 1-based; null when the car is not in the grid order.",
                       R"("minimum": 1, "maximum": 22)"),
        field_row(2, "qualifying_time_ms", "", K::count, [](const At& a) {
            // For a car without a qualifying lap this number and the text below are both null.
            // That differs from the player's own qualifying time further up, whose missing value
            // is a no_time and is shown as n/a.
            return V::number_or_null(car_of(a).qualifying_time_ms); }, kNullable)
            .described("The qualifying time in milliseconds; null without a qualifying lap (stored as 0)."),
        field_row(2, "qualifying_time", "", K::report_text, [](const At& a) {
            // The formatter is a template argument: a qualifying time is a single lap and takes
            // the M:SS.mmm form of lap_time_text, not the hours form that the race_time row asks
            // for. With the wrong one the code would still compile, since both take the same
            // number and return the same type.
            return time_text_or_null<lap_time_text>(a, car_of(a).qualifying_time_ms); }, kNullable)
            .described("The qualifying time as the report shows it."),
        field_row(2, "pit_stops", "", K::count, [](const At& a) { return V::number(car_of(a).pit_stops); })
            .described("Pit stops made so far."),
        field_row(2, "tyre", "", K::name, [](const At& a) { return V::latin1(car_of(a).tyre_name); })
            .described("The tyre compound now on the car (`???` past the table)."),
        field_row(2, "tyre_code", "", K::index, [](const At& a) { return V::number(car_of(a).tyre); })
            .described("Its stored code."),
        field_row(2, "power_bhp", "", K::integer, [](const At& a) { return V::number(car_of(a).power_bhp); })
            .described("Engine power in BHP."),
        field_row(2, "weight_kg", "", K::real, [](const At& a) { return V::real(car_of(a).weight_kg); })
            .described("The car's weight in kilograms."),
        field_row(2, "fuel_laps", "", K::real, [](const At& a) { return V::real(car_of(a).fuel_laps); })
            .described("The fuel on board, in laps."),
        flag_row(2, "player", "", [](const At& a) { return V::flag(car_of(a).player); })
            .described("The player's car: a player mark is set in its car id byte."),
        field_row(2, "car_id", "", K::count, [](const At& a) { return V::number_or_null(car_of(a).car_id); },
                  kNullable)
            .described("The car id, 1 to 22; null when outside that range or held by another car too.",
                       R"("minimum": 1, "maximum": 22)"),
        field_row(2, "car_id_byte", "", K::count, [](const At& a) { return V::number(car_of(a).car_id_byte); })
            .described("The car id byte as stored, player marks in bits 6 and 7.", R"("minimum": 0, "maximum": 255)"),
        field_row(2, "record", "", K::count, [](const At& a) { return V::number(car_of(a).record); })
            .described("The car's record in the first car block, 0 to 21.", R"("minimum": 0, "maximum": 21)"),
        list_row(2, "unplaced", "", 0, ItemNames::one_cell, [](const At& a) {
            // Only the number of words is needed here; the item row below calls unplaced_facts
            // again with the same argument and picks one by its index. The two calls have to give
            // the same words in the same order, or an index could point past the end. A car with
            // everything placed gives an empty list, not null.
            return V::items(unplaced_facts(car_of(a).unplaced).size()); })
            .described("The facts of the car that could not be placed and are null or empty here."),
          field_row(3, "", "", K::word, [](const At& a) {
              // This list lies inside the field list, so item[1] is the index of the word and
              // item[0] is still the car, which car_of uses. The value only views the word, so the
              // word's characters have to outlive the list that unplaced_facts returns.
              return V::text(unplaced_facts(car_of(a).unplaced)[a.item[1]]); })
            .described("One of them.", R"("enum": ["car_id", "position", "race_time", "fastest_lap", "qualifying_time"])"),

    // Every record: the digest of the game image, when it was read.
    field_row(0, "image_digest", "image_digest", K::digest, [](const At& a) {
        // This row is at depth 0, outside the report's group, so a file without a report can still
        // show a digest. That is also why it has to test the optional itself: nothing above it
        // does so.
        if (!a.facts.image_digest) return V::null();
        // Emptied first, because append_image_digest_text adds to the end; left as it was, the
        // string could begin with the text of the value read before it.
        std::string& text = a.scratch_text();
        // After this call the scratch string holds the digits of the digest and nothing else, as
        // the pattern of this row requires from its first character to its last.
        append_image_digest_text(text, *a.facts.image_digest);
        // The digits are viewed in the scratch string and not copied again. The kind digest is not
        // a text cell, so the CSV writes them without an apostrophe; a hexadecimal digit is none
        // of the characters that start a formula.
        return V::text(text); },
        kNullable)
            .described(
                "The XXH3-128 digest of the unpacked game image (the file's body after unpacking, its header and "
                "checksum trailer left out), high half first, as 32 lower-case hexadecimal digits: files with the "
                "same digest hold the same game image whatever their names (a copy, or the same lap packed again). "
                "Null when the image was not read (an ignored file, or one refused before its body was unpacked).",
                R"("pattern": "^[0-9a-f]{32}$")"),
};
// clang-format on

}  // namespace fact_fields_detail

using fact_fields_detail::kFactFields;
// Counts the rows of the tree, including objects, groups, lists and their item rows. It is the
// limit for an index into kFactFields and not the number of CSV columns, which is kCsvColumnCount:
// a time row alone can fill two columns, and an object row fills none.
inline constexpr std::size_t kFactFieldCount = std::size(kFactFields);

}  // namespace pitwise
