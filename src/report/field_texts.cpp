#include "report/field_texts.hpp"

#include "report/time_text.hpp"

namespace pitwise {
namespace {

void optional_integer(JsonBuilder& json, std::string_view key, const std::optional<std::uint32_t>& value) {
    json.key(key);
    if (value) json.integer(*value);
    else json.null();
}

template <typename Text>
void optional_time_text(JsonBuilder& json, std::string_view key, const std::optional<std::uint32_t>& ms, Text text) {
    json.key(key);
    if (ms) json.string(text(*ms).view());
    else json.null();
}

void append_car(JsonBuilder& json, const FieldCar& car) {
    json.begin_object();
    optional_integer(json, "position", car.position);
    optional_integer(json, "car_number", car.number);
    json.key("driver").latin1(car.driver);
    json.key("team").latin1(car.team);
    json.key("engine").latin1(car.engine);
    json.key("laps").integer(car.laps_completed);
    optional_integer(json, "race_time_ms", car.race_time_ms);
    optional_time_text(json, "race_time", car.race_time_ms, race_time_text);
    json.key("gap");
    if (car.gap) json.string(field_gap_text(car.gap));
    else json.null();
    optional_integer(json, "gap_ms", car.gap && car.gap->laps == 0 ? std::optional(car.gap->ms) : std::nullopt);
    optional_integer(json, "gap_laps", car.gap && car.gap->laps != 0 ? std::optional(car.gap->laps) : std::nullopt);
    optional_integer(json, "fastest_lap_ms", car.fastest_lap_ms);
    optional_time_text(json, "fastest_lap", car.fastest_lap_ms, lap_time_text);
    optional_integer(json, "split1_ms", car.split1_ms);
    optional_integer(json, "split2_ms", car.split2_ms);
    optional_integer(json, "fastest_lap_position", car.fastest_lap_position);
    optional_integer(json, "grid", car.grid);
    optional_integer(json, "qualifying_time_ms", car.qualifying_time_ms);
    optional_time_text(json, "qualifying_time", car.qualifying_time_ms, lap_time_text);
    json.key("pit_stops").integer(car.pit_stops);
    json.key("tyre").latin1(car.tyre_name);
    json.key("tyre_code").integer(car.tyre);
    json.key("power_bhp").integer(car.power_bhp);
    json.key("weight_kg").real(car.weight_kg);
    json.key("fuel_laps").real(car.fuel_laps);
    json.key("player").boolean(car.player);
    optional_integer(json, "car_id", car.car_id);
    json.key("car_id_byte").integer(car.car_id_byte);
    json.key("record").integer(car.record);
    json.key("unplaced").begin_array();
    for (std::size_t bit = 0; bit < std::size(kUnplacedFactNames); ++bit) {
        if (car.unplaced & (1u << bit)) json.string(kUnplacedFactNames[bit]);
    }
    json.end_array().end_object();
}

}  // namespace

std::string field_gap_text(const std::optional<FieldGap>& gap) {
    if (!gap) return {};
    if (gap->laps == 1) return "+1 lap";
    if (gap->laps > 1) {
        std::string text = std::to_string(gap->laps);
        text.insert(text.begin(), '+');
        text.append(" laps");
        return text;
    }
    return gap->ms == 0 ? std::string("+0.000") : gap_text(gap->ms);
}

std::string unplaced_text(std::uint8_t unplaced) {
    std::string text;
    for (std::size_t bit = 0; bit < std::size(kUnplacedFactNames); ++bit) {
        if ((unplaced & (1u << bit)) == 0) continue;
        if (!text.empty()) text += ' ';
        text += kUnplacedFactNames[bit];
    }
    return text;
}

void append_field_json(JsonBuilder& json, const FieldFacts& field) {
    json.begin_array();
    for (const FieldCar& car : field.cars) append_car(json, car);
    json.end_array();
}

}  // namespace pitwise
