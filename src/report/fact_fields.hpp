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

namespace pitwise {

// The JSON Schema that describes these records; a new version of the
// records is a new $id.
inline constexpr std::string_view kRecordSchemaId = "urn:uuid:fbb9a547-e33e-44b5-b139-3b51f6318331";

// 32 lower-case hexadecimal digits, the bytes in their order (high half first).
inline std::string image_digest_text(const ImageDigest& digest) {
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : digest) {
        text.push_back(kHex[b >> 4]);
        text.push_back(kHex[b & 0xF]);
    }
    return text;
}

namespace fact_fields_detail {

using K = FieldKind;
using V = FieldValue;
using At = FieldAt;
constexpr std::uint8_t kNullable = kNullableMark, kOptional = kOptionalMark;

inline LapTimes hotlap_lap(const At& a) { return hotlap_lap_shown(*a.hotlap()); }
inline V split_of(const LapTimes& lap, std::uint32_t Splits::*split) {
    return lap.splits ? V::time((*lap.splits).*split) : V::null();
}

// clang-format off
inline constexpr FactField kFactFields[] = {
    // Every record.
    field_row(0, "file", "file", K::text, [](const At& a) { return V::owned_text(utf8_or_latin1(a.file_name)); }),
    field_row(0, "status", "status", K::word, [](const At& a) { return V::text(record_status(a.facts)); }),
    list_row(0, "warnings", "warnings", 0, ItemNames::one_cell, [](const At& a) {
        return a.facts.checksum_mismatch ? V::items(1, "checksum error") : V::items(0); }),
      field_row(1, "", "", K::word, [](const At&) { return V::text("checksum error"); }),
    field_row(0, "message", "message", K::text, [](const At& a) {
        return record_status(a.facts) == "reported"
                   ? V::absent() : V::owned_text(utf8_or_latin1(record_message(a.facts, a.file_name))); },
        kOptional),

    // A report: the session summary, then as far as the report goes.
    field_row(0, "", "", K::inline_group, [](const At& a) {
        return a.facts.report() != nullptr ? V::present_if(true) : V::absent(); }, kOptional),
      field_row(1, "report_end", "", K::object, [](const At& a) {
          return V::present_if(a.report().end != ReportEnd::complete); }, kNullable),
        field_row(2, "after", "report_end_after", K::word,
            [](const At& a) { return V::text(report_end_after(a.report().end)); }),
        field_row(2, "reason", "report_end", K::word,
            [](const At& a) { return V::text(report_end_reason(a.report().end)); }),
        field_row(2, "text", "report_end_text", K::text,
            [](const At& a) { return V::owned_text(report_end_text(a.report())); }),
      field_row(1, "release", "", K::object, [](const At&) { return V::present_if(true); }),
        field_row(2, "hundredths", "release_hundredths", K::integer,
            [](const At& a) { return V::number(a.session().release); }),
        field_row(2, "text", "release", K::report_text, [](const At& a) {
            return V::owned_text(release_text(a.session().release)); }),
        flag_row(2, "forced", "release_forced", [](const At& a) { return V::flag(a.session().release_forced); }),
      field_row(1, "kind", "kind", K::word, [](const At& a) {
          return V::text(a.session().is_hotlap ? "hotlap" : "saved game"); }),
      field_row(1, "track", "", K::object, [](const At&) { return V::present_if(true); }),
        field_row(2, "index", "track_index", K::index, [](const At& a) { return V::number(a.session().track_index); }),
        field_row(2, "name", "track", K::name, [](const At& a) { return V::latin1(a.session().track_name); }),
      field_row(1, "level", "", K::object, [](const At&) { return V::present_if(true); }),
        field_row(2, "index", "level_index", K::index, [](const At& a) { return V::number(a.session().level); }),
        field_row(2, "name", "level", K::name, [](const At& a) { return V::latin1(a.session().level_name); }),
        field_row(2, "variant", "level_variant", K::count,
            [](const At& a) { return V::number(a.session().level_variant); }),
        field_row(2, "variant_mark", "level_variant_mark", K::word, [](const At& a) {
            return V::latin1(std::string_view(&a.session().level_variant_char, 1)); }),
      field_row(1, "frame_rate", "", K::object, [](const At&) { return V::present_if(true); }),
        field_row(2, "divisor", "frame_rate_divisor", K::count,
            [](const At& a) { return V::number(a.session().frame_rate_divisor); }),
        // 256 / divisor: infinite for a divisor of 0, which JSON cannot hold (null, an empty cell)
        field_row(2, "fps", "frame_rate", K::real, [](const At& a) { return V::real(a.session().frame_rate); },
                  kNullable),
        field_row(2, "text", "frame_rate_text", K::report_text, [](const At& a) {
            return V::owned_text(frame_rate_text(a.session().frame_rate)); }),
      field_row(1, "race_type", "", K::object, [](const At&) { return V::present_if(true); }),
        field_row(2, "index", "race_type_index", K::index,
            [](const At& a) { return V::number(a.session().race_type); }),
        field_row(2, "name", "race_type", K::name, [](const At& a) { return V::latin1(a.session().race_type_name); }),
      field_row(1, "session", "", K::object, [](const At&) { return V::present_if(true); }),
        field_row(2, "mode", "session_mode", K::count, [](const At& a) { return V::number(a.session().session_mode); }),
        field_row(2, "name", "session", K::name, [](const At& a) { return V::latin1(a.session().session_name); }),
        flag_row(2, "started", "session_started", [](const At& a) { return V::flag(a.session().session_started); }),
        field_row(2, "race", "", K::object, [](const At& a) { return V::present_if(a.session().race.has_value()); },
                  kNullable),
          field_row(3, "distance_percent", "session_race_distance_percent", K::percent, [](const At& a) {
              return V::number(a.session().race->distance_percent); }),
          field_row(3, "laps_total", "session_race_laps_total", K::count,
              [](const At& a) { return V::number(a.session().race->laps_total); }),
          field_row(3, "laps_done", "session_race_laps_done", K::count,
              [](const At& a) { return V::number(a.session().race->laps_done); }),
        field_row(2, "timed", "", K::object, [](const At& a) { return V::present_if(a.session().timed.has_value()); },
                  kNullable),
          field_row(3, "minutes", "session_timed_minutes", K::count,
              [](const At& a) { return V::number(a.session().timed->minutes); }),
          field_row(3, "time_left", "session_timed_time_left", K::count,
              [](const At& a) { return V::number(a.session().timed->time_left); }),
          field_row(3, "time_left_hex", "session_timed_time_left_hex", K::report_text, [](const At& a) {
              return V::owned_text(time_left_text(*a.session().timed)); }),
      field_row(1, "weather", "", K::object, [](const At&) { return V::present_if(true); }),
        flag_row(2, "custom", "weather", [](const At& a) { return V::flag(a.session().rain_percent.has_value()); }, 0,
                 FlagWords::custom_realistic),
        field_row(2, "rain_percent", "rain_percent", K::percent, [](const At& a) {
            return V::number_or_null(a.session().rain_percent); }, kNullable),

      // From "player's car found" on.
      field_row(1, "car", "", K::object, [](const At& a) { return V::present_if(a.report().car.has_value()); },
                kNullable),
        flag_row(2, "found_by_search", "found_by_search", [](const At& a) { return V::flag(a.car().found_by_search); }),
        field_row(2, "id", "car_id", K::count, [](const At& a) { return V::number(a.car().car_id); }),
        field_row(2, "id_byte", "car_id_byte", K::count, [](const At& a) { return V::number(a.car().car_id_byte); }),
        field_row(2, "number", "car_number", K::count, [](const At& a) { return V::number(a.car().number); }),
        field_row(2, "driver", "driver", K::text, [](const At& a) { return V::latin1(a.car().driver); }),
        field_row(2, "team", "team", K::text, [](const At& a) { return V::latin1(a.car().team); }),
        field_row(2, "engine", "engine", K::text, [](const At& a) { return V::latin1(a.car().engine); }),
        field_row(2, "power_raw", "power_raw", K::count, [](const At& a) { return V::number(a.car().power_raw); }),
        field_row(2, "power_bhp", "power_bhp", K::integer, [](const At& a) { return V::number(a.car().power_bhp); }),
        field_row(2, "weight_lb", "weight_lb", K::count, [](const At& a) { return V::number(a.car().weight_lb); }),
        field_row(2, "weight_kg", "weight_kg", K::real, [](const At& a) { return V::real(a.car().weight_kg); }),
        field_row(2, "fuel_x64", "fuel_x64", K::count, [](const At& a) { return V::number(a.car().fuel_x64); }),
        field_row(2, "fuel_laps", "fuel_laps", K::real, [](const At& a) { return V::real(a.car().fuel_laps); }),
        field_row(2, "times", "", K::object, [](const At&) { return V::present_if(true); }),
          // A hotlap's lap.
          field_row(3, "lap", "", K::object, [](const At& a) { return V::present_if(a.hotlap() != nullptr); },
                    kNullable),
            flag_row(4, "car_found", "lap_car_found", [](const At& a) { return V::flag(a.hotlap()->lap.has_value()); }),
            flag_row(4, "from_fastest_lap", "lap_from_fastest_lap",
                [](const At& a) { return V::flag(a.hotlap()->from_fastest_lap); }),
            time_row(4, "time", "lap_time", "lap_time_ms", K::lap_time,
                [](const At& a) { return V::time(hotlap_lap(a).lap); }),
            time_row(4, "split1", "lap_split1", "lap_split1_ms", K::lap_time,
                [](const At& a) { return split_of(hotlap_lap(a), &Splits::split1); },
                      kNullable),
            time_row(4, "split2", "lap_split2", "lap_split2_ms", K::lap_time,
                [](const At& a) { return split_of(hotlap_lap(a), &Splits::split2); },
                      kNullable),
          // A saved game's race result, in a race.
          field_row(3, "race", "", K::object, [](const At& a) {
              return V::present_if(a.saved_game() != nullptr && a.saved_game()->race.has_value()); }, kNullable),
            field_row(4, "laps_done", "race_laps_done", K::count,
                [](const At& a) { return V::number(a.race().laps_done); }),
            time_row(4, "time", "race_time", "race_time_ms", K::race_time,
                [](const At& a) { return V::time(a.race().time); }),
            field_row(4, "position", "race_position", K::integer,
                [](const At& a) { return V::number(a.race().position); }),
            field_row(4, "laps_completed", "race_laps_completed", K::integer,
                [](const At& a) { return V::number(a.race().laps_completed); }),
          field_row(3, "qualifying", "", K::object, [](const At& a) {
              return V::present_if(a.saved_game() != nullptr && a.saved_game()->race.has_value()); }, kNullable),
            time_row(4, "time", "qualifying_time", "qualifying_time_ms", K::lap_time,
                [](const At& a) { return V::time_or_none(a.race().qualifying_time); }),
            field_row(4, "grid_position", "qualifying_grid_position", K::integer,
                [](const At& a) { return V::number(a.race().grid_position); }),
          // A saved game's fastest lap.
          field_row(3, "fastest_lap", "", K::object,
              [](const At& a) { return V::present_if(a.saved_game() != nullptr); },
                    kNullable),
            time_row(4, "time", "fastest_lap_time", "fastest_lap_time_ms", K::lap_time,
                [](const At& a) { return V::time(a.saved_game()->fastest.lap); }),
            time_row(4, "split1", "fastest_lap_split1", "fastest_lap_split1_ms", K::lap_time, [](const At& a) {
                return split_of(a.saved_game()->fastest, &Splits::split1); }, kNullable),
            time_row(4, "split2", "fastest_lap_split2", "fastest_lap_split2_ms", K::lap_time, [](const At& a) {
                return split_of(a.saved_game()->fastest, &Splits::split2); }, kNullable),
            field_row(4, "position", "fastest_lap_position", K::integer, [](const At& a) {
                return V::number(a.saved_game()->fastest_lap_position); }),

      // A complete report (and one whose setup store has no setup for the car).
      field_row(1, "controller", "", K::object, [](const At& a) {
          return V::present_if(a.report().controller.has_value()); }, kNullable),
        list_row(2, "aids", "", 8, ItemNames::aid_words, [](const At&) { return V::items(8); }),
          field_row(3, "key", "%s_key", K::word, [](const At& a) {
              return V::owned_text(std::string{'F', static_cast<char>('1' + a.item[0])}); }),
          field_row(3, "name", "%s_name", K::word, [](const At& a) { return V::latin1(a.aid().name); }),
          field_row(3, "state", "%s", K::word, [](const At& a) { return V::latin1(a.aid().state); }),
          flag_row(3, "enabled", "%s_enabled", [](const At& a) { return V::flag(a.aid().enabled); }),
          flag_row(3, "available", "%s_available", [](const At& a) { return V::flag(a.aid().available); }),
          // the report's "*": the controller log has a sample in which the aid was not in effect
          flag_row(3, "marker", "%s_marker",
              [](const At& a) { return V::flag(a.aid().logged); }, 0, FlagWords::star_blank),
        list_row(2, "controls", "", 4, ItemNames::control_words, [](const At&) { return V::items(4); }),
          field_row(3, "name", "%s_name", K::word, [](const At& a) { return V::latin1(a.control().name); }),
          field_row(3, "device", "%s_device", K::word, [](const At& a) {
              return V::text(a.control().analog_device ? "analog" : "digital"); }),
          field_row(3, "mode", "%s_mode", K::word, [](const At& a) {
              return V::text(a.control().analog_mode ? "analog" : "switched"); }),
          field_row(3, "lsz_percent", "%s_lsz_percent", K::percent, [](const At& a) {
              return V::number_or_null(a.control().lsz_percent); }, kNullable),
        field_row(2, "sh_percent", "sh_percent", K::percent,
            [](const At& a) { return V::number(a.controller().sh_percent); }),
        field_row(2, "max_lock_raw", "max_lock_raw", K::count,
            [](const At& a) { return V::number(a.controller().max_lock_raw); }),
        field_row(2, "max_lock", "max_lock", K::count, [](const At& a) { return V::number(a.controller().max_lock); }),
        field_row(2, "rwcs_percent", "rwcs_percent", K::percent,
            [](const At& a) { return V::number(a.controller().rwcs_percent); }),

      // A complete report.
      field_row(1, "setup", "", K::object, [](const At& a) { return V::present_if(a.report().setup.has_value()); },
                kNullable),
        field_row(2, "car_id", "setup_car_id", K::count, [](const At& a) { return V::number(a.car().car_id); }),
        field_row(2, "track", "setup_track", K::index, [](const At& a) { return V::number(a.session().track_index); }),
        list_row(2, "leading_pair", "", 2, ItemNames::numbered, [](const At&) { return V::items(2); }),
          field_row(3, "", "leading_pair_%s", K::count,
              [](const At& a) { return V::number(a.setup().leading_pair[a.item[0]]); }),
        field_row(2, "rear_front_balance", "rear_front_balance", K::count, [](const At& a) {
            return V::number(a.setup().rear_front_balance); }),
        field_row(2, "rear_percent", "rear_percent", K::real,
            [](const At& a) { return V::real(a.setup().rear_percent); }),
        field_row(2, "front_percent", "front_percent", K::real,
            [](const At& a) { return V::real(a.setup().front_percent); }),
        field_row(2, "balance_text", "balance_text", K::report_text, [](const At& a) {
            return V::owned_text(balance_text(a.setup())); }),
        list_row(2, "row_of_six", "", 6, ItemNames::numbered, [](const At&) { return V::items(6); }),
          field_row(3, "", "row_of_six_%s", K::count,
              [](const At& a) { return V::number(a.setup().row_of_six[a.item[0]]); }),
        field_row(2, "lmh", "", K::object, [](const At&) { return V::present_if(true); }),
          field_row(3, "setting", "lmh_setting", K::index,
              [](const At& a) { return V::number(a.setup().lmh_setting); }),
          field_row(3, "name", "lmh", K::name, [](const At& a) { return V::latin1(a.setup().lmh_name); }),
        field_row(2, "arb_front", "", K::object, [](const At&) { return V::present_if(true); }),
          field_row(3, "index", "arb_front_index", K::index,
              [](const At& a) { return V::number(a.setup().arb_front_index); }),
          field_row(3, "value", "arb_front", K::integer,
              [](const At& a) { return V::number_or_null(a.setup().arb_front); },
                    kNullable),
          field_row(3, "text", "arb_front_text", K::report_text,
              [](const At& a) { return V::owned_text(arb_front_text(a.setup())); }),
        field_row(2, "arb_rear", "", K::object, [](const At&) { return V::present_if(true); }),
          field_row(3, "index", "arb_rear_index", K::index,
              [](const At& a) { return V::number(a.setup().arb_rear_index); }),
          field_row(3, "value", "arb_rear", K::integer,
              [](const At& a) { return V::number_or_null(a.setup().arb_rear); },
                    kNullable),
          field_row(3, "text", "arb_rear_text", K::report_text,
              [](const At& a) { return V::owned_text(arb_rear_text(a.setup())); }),
        field_row(2, "tyre", "", K::object, [](const At&) { return V::present_if(true); }),
          field_row(3, "code", "tyre_code", K::index, [](const At& a) { return V::number(a.setup().tyre_type); }),
          field_row(3, "name", "tyre", K::name, [](const At& a) { return V::latin1(a.setup().tyre_name); }),
        field_row(2, "current_tyre", "", K::object, [](const At&) { return V::present_if(true); }),
          field_row(3, "code", "current_tyre_code", K::index,
              [](const At& a) { return V::number(a.setup().current_tyre); }),
          field_row(3, "name", "current_tyre", K::name,
              [](const At& a) { return V::latin1(a.setup().current_tyre_name); }),
        list_row(2, "wheels", "", 4, ItemNames::numbered_from_0, [](const At&) { return V::items(4); }),
          field_row(3, "wheel", "wheel_%s_wheel", K::count,
              [](const At& a) { return V::number(static_cast<std::int64_t>(a.item[0])); }),
          list_row(3, "values", "", 7, ItemNames::numbered, [](const At&) { return V::items(7); }),
            field_row(4, "", "wheel_%s_values_%s", K::count, [](const At& a) {
                return V::number(a.setup().wheel_table[a.item[1]][a.item[0]]); }),
          field_row(3, "text", "wheel_%s", K::report_text, [](const At& a) {
              return V::owned_text(wheel_text(a.setup(), a.item[0])); }),
        // A race only.
        field_row(2, "pit_strategy", "", K::object, [](const At& a) {
            return V::present_if(a.setup().pit_strategy.has_value()); }, kNullable),
          flag_row(3, "automatic", "pit_strategy", [](const At& a) { return V::flag(a.pit().automatic); }, 0,
                   FlagWords::automatic_manual),
          field_row(3, "pit_stops", "pit_stops", K::count, [](const At& a) { return V::number(a.pit().stop_count); }),
          // the first four stops' percentages; the cell adds ", ..." when more stops are planned
          list_row(3, "pit_stop_percents", "pit_stop_percents", 0, ItemNames::one_cell, [](const At& a) {
              return V::items(a.pit().shown_stops(), stop_percents_text(a.pit())); }),
            field_row(4, "", "", K::percent, [](const At& a) { return V::number(a.pit().stop_percent[a.item[0]]); }),
          field_row(3, "pitstops_done", "pitstops_done", K::count,
              [](const At& a) { return V::number(a.pit().pitstops_done); }),

    // Every record: the digest of the game image, when it was read.
    field_row(0, "image_digest", "image_digest", K::digest, [](const At& a) {
        return a.facts.image_digest ? V::owned_text(image_digest_text(*a.facts.image_digest)) : V::null(); },
        kNullable),
};
// clang-format on

}  // namespace fact_fields_detail

using fact_fields_detail::kFactFields;
inline constexpr std::size_t kFactFieldCount = std::size(kFactFields);

}  // namespace pitwise
