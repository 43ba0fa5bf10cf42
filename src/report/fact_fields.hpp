// The one description of the facts: every value of the JSON and CSV
// records, with its JSON key, its kind and how it is read from a file's
// record. The JSON writer writes this tree; the CSV's columns
// (report/csv_columns.hpp) and the list of fields for other programs
// (pitwise/fields.hpp) are named from it by the rule of
// report/field_names.hpp; doc/pitwise.schema.json describes the same keys
// (a test holds the two together).
//
// A new value is one row here, in its place in the JSON record; a new CSV
// column is also its name at the end of the CSV's list. The rows are in the
// order of the JSON record; depth places each in the tree (fact_field.hpp).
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
constexpr std::uint8_t kGroup = kGroupMark, kMain = kMainMark, kKeepsGroup = kKeepsGroupMark,
                       kNullable = kNullableMark, kOptional = kOptionalMark;

inline LapTimes hotlap_lap(const At& a) { return hotlap_lap_shown(*a.hotlap()); }
inline V split_of(const LapTimes& lap, std::uint32_t Splits::*split) {
    return lap.splits ? V::time((*lap.splits).*split) : V::null();
}

// clang-format off
inline constexpr FactField kFactFields[] = {
    // Every record.
    field_row(0, "file", K::text, [](const At& a) { return V::owned_text(utf8_or_latin1(a.file_name)); }),
    field_row(0, "status", K::word, [](const At& a) { return V::text(record_status(a.facts)); }),
    list_row(0, "warnings", 0, ItemNames::one_cell, [](const At& a) {
        return a.facts.checksum_mismatch ? V::items(1, "checksum error") : V::items(0); }),
      field_row(1, "", K::word, [](const At&) { return V::text("checksum error"); }),
    field_row(0, "message", K::text, [](const At& a) {
        return record_status(a.facts) == "reported"
                   ? V::absent() : V::owned_text(utf8_or_latin1(record_message(a.facts, a.file_name))); },
        kOptional),

    // A report: the session summary, then as far as the report goes.
    field_row(0, "", K::inline_group, [](const At& a) {
        return a.facts.report() != nullptr ? V::present_if(true) : V::absent(); }, kOptional),
      field_row(1, "report_end", K::object, [](const At& a) {
          return V::present_if(a.report().end != ReportEnd::complete); }, kNullable),
        field_row(2, "after", K::word, [](const At& a) { return V::text(report_end_after(a.report().end)); }),
        field_row(2, "reason", K::word, [](const At& a) { return V::text(report_end_reason(a.report().end)); },
                  kMain),
        field_row(2, "text", K::text, [](const At& a) { return V::owned_text(report_end_text(a.report())); }),
      field_row(1, "release", K::object, [](const At&) { return V::present_if(true); }),
        field_row(2, "hundredths", K::integer, [](const At& a) { return V::number(a.session().release); }),
        field_row(2, "text", K::report_text, [](const At& a) {
            return V::owned_text(release_text(a.session().release)); }, kMain),
        flag_row(2, "forced", [](const At& a) { return V::flag(a.session().release_forced); }),
      field_row(1, "kind", K::word, [](const At& a) {
          return V::text(a.session().is_hotlap ? "hotlap" : "saved game"); }),
      field_row(1, "track", K::object, [](const At&) { return V::present_if(true); }),
        field_row(2, "index", K::index, [](const At& a) { return V::number(a.session().track_index); }),
        field_row(2, "name", K::name, [](const At& a) { return V::latin1(a.session().track_name); }, kMain),
      field_row(1, "level", K::object, [](const At&) { return V::present_if(true); }),
        field_row(2, "index", K::index, [](const At& a) { return V::number(a.session().level); }),
        field_row(2, "name", K::name, [](const At& a) { return V::latin1(a.session().level_name); }, kMain),
        field_row(2, "variant", K::count, [](const At& a) { return V::number(a.session().level_variant); }),
        field_row(2, "variant_mark", K::word, [](const At& a) {
            return V::latin1(std::string_view(&a.session().level_variant_char, 1)); }),
      field_row(1, "frame_rate", K::object, [](const At&) { return V::present_if(true); }),
        field_row(2, "divisor", K::count, [](const At& a) { return V::number(a.session().frame_rate_divisor); }),
        // 256 / divisor: infinite for a divisor of 0, which JSON cannot hold (null, an empty cell)
        field_row(2, "fps", K::real, [](const At& a) { return V::real(a.session().frame_rate); },
                  kMain | kNullable),
        field_row(2, "text", K::report_text, [](const At& a) {
            return V::owned_text(frame_rate_text(a.session().frame_rate)); }),
      field_row(1, "race_type", K::object, [](const At&) { return V::present_if(true); }),
        field_row(2, "index", K::index, [](const At& a) { return V::number(a.session().race_type); }),
        field_row(2, "name", K::name, [](const At& a) { return V::latin1(a.session().race_type_name); }, kMain),
      field_row(1, "session", K::object, [](const At&) { return V::present_if(true); }),
        field_row(2, "mode", K::count, [](const At& a) { return V::number(a.session().session_mode); }),
        field_row(2, "name", K::name, [](const At& a) { return V::latin1(a.session().session_name); }, kMain),
        flag_row(2, "started", [](const At& a) { return V::flag(a.session().session_started); }),
        field_row(2, "race", K::object, [](const At& a) { return V::present_if(a.session().race.has_value()); },
                  kNullable),
          field_row(3, "distance_percent", K::percent, [](const At& a) {
              return V::number(a.session().race->distance_percent); }),
          field_row(3, "laps_total", K::count, [](const At& a) { return V::number(a.session().race->laps_total); }),
          field_row(3, "laps_done", K::count, [](const At& a) { return V::number(a.session().race->laps_done); }),
        field_row(2, "timed", K::object, [](const At& a) { return V::present_if(a.session().timed.has_value()); },
                  kNullable),
          field_row(3, "minutes", K::count, [](const At& a) { return V::number(a.session().timed->minutes); }),
          field_row(3, "time_left", K::count, [](const At& a) { return V::number(a.session().timed->time_left); }),
          field_row(3, "time_left_hex", K::report_text, [](const At& a) {
              return V::owned_text(time_left_text(*a.session().timed)); }),
      field_row(1, "weather", K::object, [](const At&) { return V::present_if(true); }, kGroup),
        flag_row(2, "custom", [](const At& a) { return V::flag(a.session().rain_percent.has_value()); }, kMain,
                 FlagWords::custom_realistic),
        field_row(2, "rain_percent", K::percent, [](const At& a) {
            return V::number_or_null(a.session().rain_percent); }, kNullable),

      // From "player's car found" on.
      field_row(1, "car", K::object, [](const At& a) { return V::present_if(a.report().car.has_value()); },
                kGroup | kNullable),
        flag_row(2, "found_by_search", [](const At& a) { return V::flag(a.car().found_by_search); }),
        field_row(2, "id", K::count, [](const At& a) { return V::number(a.car().car_id); }, kKeepsGroup),
        field_row(2, "id_byte", K::count, [](const At& a) { return V::number(a.car().car_id_byte); }, kKeepsGroup),
        field_row(2, "number", K::count, [](const At& a) { return V::number(a.car().number); }, kKeepsGroup),
        field_row(2, "driver", K::text, [](const At& a) { return V::latin1(a.car().driver); }),
        field_row(2, "team", K::text, [](const At& a) { return V::latin1(a.car().team); }),
        field_row(2, "engine", K::text, [](const At& a) { return V::latin1(a.car().engine); }),
        field_row(2, "power_raw", K::count, [](const At& a) { return V::number(a.car().power_raw); }),
        field_row(2, "power_bhp", K::integer, [](const At& a) { return V::number(a.car().power_bhp); }),
        field_row(2, "weight_lb", K::count, [](const At& a) { return V::number(a.car().weight_lb); }),
        field_row(2, "weight_kg", K::real, [](const At& a) { return V::real(a.car().weight_kg); }),
        field_row(2, "fuel_x64", K::count, [](const At& a) { return V::number(a.car().fuel_x64); }),
        field_row(2, "fuel_laps", K::real, [](const At& a) { return V::real(a.car().fuel_laps); }),
        field_row(2, "times", K::object, [](const At&) { return V::present_if(true); }, kGroup),
          // A hotlap's lap.
          field_row(3, "lap", K::object, [](const At& a) { return V::present_if(a.hotlap() != nullptr); },
                    kNullable),
            flag_row(4, "car_found", [](const At& a) { return V::flag(a.hotlap()->lap.has_value()); }),
            flag_row(4, "from_fastest_lap", [](const At& a) { return V::flag(a.hotlap()->from_fastest_lap); }),
            field_row(4, "time", K::lap_time, [](const At& a) { return V::time(hotlap_lap(a).lap); }),
            field_row(4, "split1", K::lap_time, [](const At& a) { return split_of(hotlap_lap(a), &Splits::split1); },
                      kNullable),
            field_row(4, "split2", K::lap_time, [](const At& a) { return split_of(hotlap_lap(a), &Splits::split2); },
                      kNullable),
          // A saved game's race result, in a race.
          field_row(3, "race", K::object, [](const At& a) {
              return V::present_if(a.saved_game() != nullptr && a.saved_game()->race.has_value()); }, kNullable),
            field_row(4, "laps_done", K::count, [](const At& a) { return V::number(a.race().laps_done); }),
            field_row(4, "time", K::race_time, [](const At& a) { return V::time(a.race().time); }),
            field_row(4, "position", K::integer, [](const At& a) { return V::number(a.race().position); }),
            field_row(4, "laps_completed", K::integer, [](const At& a) { return V::number(a.race().laps_completed); }),
          field_row(3, "qualifying", K::object, [](const At& a) {
              return V::present_if(a.saved_game() != nullptr && a.saved_game()->race.has_value()); }, kNullable),
            field_row(4, "time", K::lap_time, [](const At& a) { return V::time_or_none(a.race().qualifying_time); }),
            field_row(4, "grid_position", K::integer, [](const At& a) { return V::number(a.race().grid_position); }),
          // A saved game's fastest lap.
          field_row(3, "fastest_lap", K::object, [](const At& a) { return V::present_if(a.saved_game() != nullptr); },
                    kNullable),
            field_row(4, "time", K::lap_time, [](const At& a) { return V::time(a.saved_game()->fastest.lap); }),
            field_row(4, "split1", K::lap_time, [](const At& a) {
                return split_of(a.saved_game()->fastest, &Splits::split1); }, kNullable),
            field_row(4, "split2", K::lap_time, [](const At& a) {
                return split_of(a.saved_game()->fastest, &Splits::split2); }, kNullable),
            field_row(4, "position", K::integer, [](const At& a) {
                return V::number(a.saved_game()->fastest_lap_position); }),

      // A complete report (and one whose setup store has no setup for the car).
      field_row(1, "controller", K::object, [](const At& a) {
          return V::present_if(a.report().controller.has_value()); }, kGroup | kNullable),
        list_row(2, "aids", 8, ItemNames::aid_names, [](const At&) { return V::items(8); }),
          field_row(3, "key", K::word, [](const At& a) {
              return V::owned_text(std::string{'F', static_cast<char>('1' + a.item[0])}); }),
          field_row(3, "name", K::word, [](const At& a) { return V::latin1(a.aid().name); }),
          field_row(3, "state", K::word, [](const At& a) { return V::latin1(a.aid().state); }, kMain),
          flag_row(3, "enabled", [](const At& a) { return V::flag(a.aid().enabled); }),
          flag_row(3, "available", [](const At& a) { return V::flag(a.aid().available); }),
          // the report's "*": the controller log has a sample in which the aid was not in effect
          flag_row(3, "marker", [](const At& a) { return V::flag(a.aid().logged); }, 0, FlagWords::star_blank),
        list_row(2, "controls", 4, ItemNames::control_names, [](const At&) { return V::items(4); }),
          field_row(3, "name", K::word, [](const At& a) { return V::latin1(a.control().name); }),
          field_row(3, "device", K::word, [](const At& a) {
              return V::text(a.control().analog_device ? "analog" : "digital"); }),
          field_row(3, "mode", K::word, [](const At& a) {
              return V::text(a.control().analog_mode ? "analog" : "switched"); }),
          field_row(3, "lsz_percent", K::percent, [](const At& a) {
              return V::number_or_null(a.control().lsz_percent); }, kNullable),
        field_row(2, "sh_percent", K::percent, [](const At& a) { return V::number(a.controller().sh_percent); }),
        field_row(2, "max_lock_raw", K::count, [](const At& a) { return V::number(a.controller().max_lock_raw); }),
        field_row(2, "max_lock", K::count, [](const At& a) { return V::number(a.controller().max_lock); }),
        field_row(2, "rwcs_percent", K::percent, [](const At& a) { return V::number(a.controller().rwcs_percent); }),

      // A complete report.
      field_row(1, "setup", K::object, [](const At& a) { return V::present_if(a.report().setup.has_value()); },
                kGroup | kNullable),
        field_row(2, "car_id", K::count, [](const At& a) { return V::number(a.car().car_id); }, kKeepsGroup),
        field_row(2, "track", K::index, [](const At& a) { return V::number(a.session().track_index); },
                  kKeepsGroup),
        list_row(2, "leading_pair", 2, ItemNames::numbered, [](const At&) { return V::items(2); }),
          field_row(3, "", K::count, [](const At& a) { return V::number(a.setup().leading_pair[a.item[0]]); }),
        field_row(2, "rear_front_balance", K::count, [](const At& a) {
            return V::number(a.setup().rear_front_balance); }),
        field_row(2, "rear_percent", K::real, [](const At& a) { return V::real(a.setup().rear_percent); }),
        field_row(2, "front_percent", K::real, [](const At& a) { return V::real(a.setup().front_percent); }),
        field_row(2, "balance_text", K::report_text, [](const At& a) {
            return V::owned_text(balance_text(a.setup())); }),
        list_row(2, "row_of_six", 6, ItemNames::numbered, [](const At&) { return V::items(6); }),
          field_row(3, "", K::count, [](const At& a) { return V::number(a.setup().row_of_six[a.item[0]]); }),
        field_row(2, "lmh", K::object, [](const At&) { return V::present_if(true); }),
          field_row(3, "setting", K::index, [](const At& a) { return V::number(a.setup().lmh_setting); }),
          field_row(3, "name", K::name, [](const At& a) { return V::latin1(a.setup().lmh_name); }, kMain),
        field_row(2, "arb_front", K::object, [](const At&) { return V::present_if(true); }),
          field_row(3, "index", K::index, [](const At& a) { return V::number(a.setup().arb_front_index); }),
          field_row(3, "value", K::integer, [](const At& a) { return V::number_or_null(a.setup().arb_front); },
                    kMain | kNullable),
          field_row(3, "text", K::report_text, [](const At& a) { return V::owned_text(arb_front_text(a.setup())); }),
        field_row(2, "arb_rear", K::object, [](const At&) { return V::present_if(true); }),
          field_row(3, "index", K::index, [](const At& a) { return V::number(a.setup().arb_rear_index); }),
          field_row(3, "value", K::integer, [](const At& a) { return V::number_or_null(a.setup().arb_rear); },
                    kMain | kNullable),
          field_row(3, "text", K::report_text, [](const At& a) { return V::owned_text(arb_rear_text(a.setup())); }),
        field_row(2, "tyre", K::object, [](const At&) { return V::present_if(true); }),
          field_row(3, "code", K::index, [](const At& a) { return V::number(a.setup().tyre_type); }),
          field_row(3, "name", K::name, [](const At& a) { return V::latin1(a.setup().tyre_name); }, kMain),
        field_row(2, "current_tyre", K::object, [](const At&) { return V::present_if(true); }),
          field_row(3, "code", K::index, [](const At& a) { return V::number(a.setup().current_tyre); }),
          field_row(3, "name", K::name, [](const At& a) { return V::latin1(a.setup().current_tyre_name); }, kMain),
        list_row(2, "wheels", 4, ItemNames::wheels, [](const At&) { return V::items(4); }),
          field_row(3, "wheel", K::count, [](const At& a) { return V::number(static_cast<std::int64_t>(a.item[0])); }),
          list_row(3, "values", 7, ItemNames::numbered, [](const At&) { return V::items(7); }),
            field_row(4, "", K::count, [](const At& a) {
                return V::number(a.setup().wheel_table[a.item[1]][a.item[0]]); }),
          field_row(3, "text", K::report_text, [](const At& a) {
              return V::owned_text(wheel_text(a.setup(), a.item[0])); }, kMain),
        // A race only.
        field_row(2, "pit_strategy", K::object, [](const At& a) {
            return V::present_if(a.setup().pit_strategy.has_value()); }, kGroup | kNullable),
          flag_row(3, "automatic", [](const At& a) { return V::flag(a.pit().automatic); }, kMain,
                   FlagWords::automatic_manual),
          field_row(3, "pit_stops", K::count, [](const At& a) { return V::number(a.pit().stop_count); }),
          // the first four stops' percentages; the cell adds ", ..." when more stops are planned
          list_row(3, "pit_stop_percents", 0, ItemNames::one_cell, [](const At& a) {
              return V::items(a.pit().shown_stops(), stop_percents_text(a.pit())); }),
            field_row(4, "", K::percent, [](const At& a) { return V::number(a.pit().stop_percent[a.item[0]]); }),
          field_row(3, "pitstops_done", K::count, [](const At& a) { return V::number(a.pit().pitstops_done); }),

    // Every record: the digest of the game image, when it was read.
    field_row(0, "image_digest", K::digest, [](const At& a) {
        return a.facts.image_digest ? V::owned_text(image_digest_text(*a.facts.image_digest)) : V::null(); },
        kNullable),
};
// clang-format on

}  // namespace fact_fields_detail

using fact_fields_detail::kFactFields;
inline constexpr std::size_t kFactFieldCount = std::size(kFactFields);

}  // namespace pitwise
