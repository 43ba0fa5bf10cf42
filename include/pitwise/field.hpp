// The field of a saved game: the 22 cars of car block 0 as the session stood
// when it was saved, in classification order.
//
// A race is classified by the race position each car's record holds; a car
// whose position is outside 1 to 22, or shared with another car, has none
// and follows the placed cars, by laps completed (more first), then race time.
// Any other session is classified by qualifying time, then fastest lap; cars
// without either come last, and cars with equal times share a position.
//
// A value that cannot be placed is none, never a guess, and its car says so
// (FieldCar::unplaced): a car id outside 1 to 22 or held by two records (then
// nothing looked up by the car id is read: number, names, race and qualifying
// times, grid and fastest-lap positions), a race position outside 1 to 22 or
// given twice, a time with any of its top four bits set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitwise {

// The facts of a car that could not be placed, as bits of FieldCar::unplaced.
enum UnplacedFact : std::uint8_t {
    kUnplacedCarId = 0x01,
    kUnplacedPosition = 0x02,
    kUnplacedRaceTime = 0x04,
    kUnplacedFastestLap = 0x08,
    kUnplacedQualifyingTime = 0x10,
};

// How far a car is behind the leader: whole laps when it has completed
// fewer, else time.
struct FieldGap {
    std::uint32_t laps = 0;  // 0: behind by `ms`
    std::uint32_t ms = 0;
};

struct FieldCar {
    std::uint32_t record = 0;               // 0..21: the car's record in car block 0
    std::uint8_t car_id_byte = 0;           // as stored, player marks included
    std::optional<std::uint32_t> car_id;    // 1..22
    bool player = false;                    // a player mark (bit 6 or 7 of the car id byte) is set
    std::optional<std::uint32_t> number;    // racing number
    std::string driver;                     // ISO 8859-1; empty without a car id
    std::string team;
    std::string engine;
    std::optional<std::uint32_t> position;  // in the classification (see above)
    std::uint32_t laps_completed = 0;
    std::optional<std::uint32_t> race_time_ms;
    std::optional<FieldGap> gap;            // none for the leader and where no gap can be told
    std::optional<std::uint32_t> fastest_lap_ms;
    std::optional<std::uint32_t> split1_ms;  // of the fastest lap; none when split 1 is 0
    std::optional<std::uint32_t> split2_ms;
    std::optional<std::uint32_t> fastest_lap_position;  // 1-based place in the fastest-lap order
    std::optional<std::uint32_t> grid;                  // 1-based place in the grid order
    std::optional<std::uint32_t> qualifying_time_ms;    // none also for 0: no qualifying lap
    std::uint32_t pit_stops = 0;
    std::uint8_t tyre = 0;                  // the compound now on the car
    std::string_view tyre_name;
    std::int32_t power_bhp = 0;
    double weight_kg = 0;
    double fuel_laps = 0;
    std::uint8_t unplaced = 0;              // UnplacedFact bits
};

struct FieldFacts {
    bool race = false;            // classified by race position (a race session)
    std::vector<FieldCar> cars;   // all 22, in classification order
};

// The words of the unplaced bits, in their order: "car_id", "position",
// "race_time", "fastest_lap", "qualifying_time".
inline constexpr std::string_view kUnplacedFactNames[] = {"car_id", "position", "race_time", "fastest_lap",
                                                          "qualifying_time"};

}  // namespace pitwise
