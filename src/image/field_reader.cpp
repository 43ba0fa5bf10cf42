#include "image/field_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>

#include "image/car_block.hpp"
#include "image/name_tables.hpp"

namespace pitwise {
namespace {

constexpr std::uint32_t kHighestPlace = kCarCount;  // car ids and race positions run from 1 to 22

bool in_places(std::uint32_t value) { return value >= 1 && value <= kHighestPlace; }

// A stored time, or none (and the car marked) when a top bit is set.
std::optional<std::uint32_t> time_or_none(std::uint32_t raw, std::uint8_t& unplaced, UnplacedFact fact) {
    if (is_time(raw)) return raw;
    unplaced = static_cast<std::uint8_t>(unplaced | fact);
    return std::nullopt;
}

std::optional<std::uint32_t> order_place(ByteView order, std::uint8_t car_id_byte) {
    const int index = order_position(order, car_id_byte);
    if (index < 0) return std::nullopt;
    return static_cast<std::uint32_t>(index) + 1;
}

// What a car's record holds, and what the tables hold for its car id when
// that id is one car's own.
FieldCar read_car(const ImageLayout& layout, std::uint32_t record, bool id_placeable) {
    const GameImage image = layout.image;
    const CarRecord car = car_record(layout, 0, record);
    FieldCar f;
    f.record = record;
    f.car_id_byte = car_id_byte(car);
    f.player = (f.car_id_byte & kPlayerMarks) != 0;
    const std::uint32_t counter = lap_counter(car);
    f.laps_completed = counter == 0 ? 0 : counter - 1;
    const LapTimes fastest = fastest_lap_times(car);
    f.fastest_lap_ms = time_or_none(fastest.lap, f.unplaced, kUnplacedFastestLap);
    if (f.fastest_lap_ms && fastest.splits) {
        f.split1_ms = time_or_none(fastest.splits->split1, f.unplaced, kUnplacedFastestLap);
        f.split2_ms = time_or_none(fastest.splits->split2, f.unplaced, kUnplacedFastestLap);
    }
    f.pit_stops = pitstops_done(car);
    f.tyre = tyre_compound(car);
    f.tyre_name = tyre_name(f.tyre);
    f.power_bhp = static_cast<std::int32_t>((power_raw(car) * 25) >> 9);
    f.weight_kg = weight_lb(car) * 0.45359;
    f.fuel_laps = fuel_x64(car) * 0.015625;
    if (!id_placeable) {
        f.unplaced = static_cast<std::uint8_t>(f.unplaced | kUnplacedCarId);
        return f;
    }
    f.car_id = car_id_of(f.car_id_byte);
    f.number = car_number(image, f.car_id_byte);
    f.driver = driver_name(image, f.car_id_byte);
    const std::uint8_t team = team_index(f.car_id_byte);
    f.team = team_name(image, team);
    f.engine = engine_name(image, team);
    f.race_time_ms = time_or_none(race_time(image, f.car_id_byte), f.unplaced, kUnplacedRaceTime);
    const std::uint32_t qualifying = qualifying_time(image, f.car_id_byte);
    if (qualifying != 0) f.qualifying_time_ms = time_or_none(qualifying, f.unplaced, kUnplacedQualifyingTime);
    f.grid = order_place(grid_order(image), f.car_id_byte);
    f.fastest_lap_position = order_place(fastest_lap_order(image), f.car_id_byte);
    return f;
}

// None sorts after every value.
std::tuple<bool, std::uint32_t> ascending(const std::optional<std::uint32_t>& value) {
    return {!value.has_value(), value.value_or(0)};
}

// The order of a session other than a race: qualifying time, then fastest lap.
auto timed_key(const FieldCar& car) {
    return std::tuple_cat(ascending(car.qualifying_time_ms), ascending(car.fastest_lap_ms));
}

// The classification is found by sorting the cars' numbers rather than the
// cars themselves: a car holds three names, a number moves in one step.
using CarOrder = std::array<std::uint8_t, kCarCount>;

template <typename Before>
CarOrder sorted_order(const std::array<FieldCar, kCarCount>& cars, Before before) {
    CarOrder order{};
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::uint8_t>(k);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint8_t a, std::uint8_t b) { return before(cars[a], cars[b]); });
    return order;
}

CarOrder race_order(const std::array<FieldCar, kCarCount>& cars) {
    return sorted_order(cars, [](const FieldCar& a, const FieldCar& b) {
        // Placed cars by position; the others by laps (more first), then race time.
        const auto key = [](const FieldCar& c) {
            const std::uint32_t fewer_laps = UINT32_MAX - c.laps_completed;
            return std::tuple_cat(ascending(c.position), std::make_tuple(fewer_laps), ascending(c.race_time_ms));
        };
        return key(a) < key(b);
    });
}

CarOrder timed_order(const std::array<FieldCar, kCarCount>& cars) {
    return sorted_order(cars, [](const FieldCar& a, const FieldCar& b) { return timed_key(a) < timed_key(b); });
}

// Equal times share a position: 1 + the number of cars ahead.
void place_timed(std::vector<FieldCar>& cars) {
    for (std::size_t k = 0; k < cars.size(); ++k) {
        if (!cars[k].qualifying_time_ms && !cars[k].fastest_lap_ms) break;
        const bool tied = k > 0 && timed_key(cars[k]) == timed_key(cars[k - 1]);
        cars[k].position = tied ? cars[k - 1].position : std::optional<std::uint32_t>(static_cast<std::uint32_t>(k) + 1);
    }
}

std::optional<FieldGap> time_gap(const std::optional<std::uint32_t>& time, const std::optional<std::uint32_t>& lead) {
    if (!time || !lead || *time < *lead) return std::nullopt;
    return FieldGap{0, *time - *lead};
}

// Each car's gap to the first of the classification.
void set_gaps(FieldFacts& field) {
    if (field.cars.empty()) return;
    const FieldCar& leader = field.cars.front();  // not changed below: the loop starts after it
    for (std::size_t k = 1; k < field.cars.size(); ++k) {
        FieldCar& car = field.cars[k];
        if (field.race) {
            if (car.laps_completed < leader.laps_completed) {
                car.gap = FieldGap{leader.laps_completed - car.laps_completed, 0};
            } else {
                car.gap = time_gap(car.race_time_ms, leader.race_time_ms);
            }
        } else if (leader.qualifying_time_ms) {
            car.gap = time_gap(car.qualifying_time_ms, leader.qualifying_time_ms);
        } else {
            car.gap = time_gap(car.fastest_lap_ms, leader.fastest_lap_ms);
        }
    }
}

}  // namespace

FieldFacts read_field(const ImageLayout& layout) {
    // How many records hold each car id and each race position (index 0 and
    // past 22 stand for every value outside 1..22).
    std::array<std::uint8_t, 64> id_count{};
    std::array<std::uint16_t, 129> position_count{};
    for (std::uint32_t k = 0; k < kCarCount; ++k) {
        const CarRecord car = car_record(layout, 0, k);
        ++id_count[car_id_of(car_id_byte(car))];
        ++position_count[(race_position_x2(car) >> 1) + 1];
    }
    FieldFacts field;
    field.race = session_mode(layout.image) == kSessionRace;
    std::array<FieldCar, kCarCount> cars;
    for (std::uint32_t k = 0; k < kCarCount; ++k) {
        const CarRecord car = car_record(layout, 0, k);
        const std::uint32_t id = car_id_of(car_id_byte(car));
        FieldCar& f = cars[k];
        f = read_car(layout, k, in_places(id) && id_count[id] == 1);
        if (field.race) {
            const std::uint32_t position = (race_position_x2(car) >> 1) + 1;
            if (in_places(position) && position_count[position] == 1) f.position = position;
            else f.unplaced = static_cast<std::uint8_t>(f.unplaced | kUnplacedPosition);
        }
    }
    field.cars.reserve(kCarCount);
    for (const std::uint8_t k : field.race ? race_order(cars) : timed_order(cars)) {
        field.cars.push_back(std::move(cars[k]));
    }
    if (!field.race) place_timed(field.cars);
    set_gaps(field);
    return field;
}

}  // namespace pitwise
