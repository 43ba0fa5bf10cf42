// The field of a saved game in the facts: what is read for each car, the
// order of a race and of a timed session, and what cannot be placed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pitwise/pitwise.hpp"
#include "support/gp3_builder.hpp"

namespace pitwise {
namespace {

using testing::FieldCarFacts;
using testing::ImageBuilder;
using testing::Release;

// A saved game of 22 cars, car id k + 1 in record k, each changed by `change`.
template <typename Change>
FieldFacts field_of(std::uint8_t session, Change change, Release release = Release::v113) {
    ImageBuilder b = testing::realistic_saved_game(release);
    b.session_mode(session);
    for (int i = 0; i < 22; ++i) b.grid_order(i, 0).fastest_lap_order(i, 0);
    for (int k = 0; k < 22; ++k) {
        FieldCarFacts car;
        car.car_id_byte = static_cast<std::uint8_t>(k + 1);
        car.race_position = static_cast<std::uint8_t>(k + 1);
        car.laps_completed = 10;
        car.race_time_ms = static_cast<std::uint32_t>(600000 + 1000 * k);
        change(k, car);
        b.field_car(k, car);
    }
    const testing::Bytes file = testing::make_file(testing::kKindChampionship, b.bytes());
    RunContext context;
    const FileFacts facts = read_facts(ByteView(file.data(), file.size()), {}, context);
    EXPECT_NE(facts.report(), nullptr);
    EXPECT_TRUE(facts.report() && facts.report()->field);
    return facts.report() && facts.report()->field ? *facts.report()->field : FieldFacts{};
}

std::vector<std::uint32_t> records_in_order(const FieldFacts& field) {
    std::vector<std::uint32_t> records;
    for (const FieldCar& car : field.cars) records.push_back(car.record);
    return records;
}

TEST(Field, AHotlapHasNone) {
    const testing::Bytes file = testing::make_file(testing::kKindHotlap, testing::realistic_hotlap(Release::v100).bytes());
    RunContext context;
    const FileFacts facts = read_facts(ByteView(file.data(), file.size()), {}, context);
    ASSERT_NE(facts.report(), nullptr);
    EXPECT_FALSE(facts.report()->field.has_value());
}

TEST(Field, NotReadWhenTheCallerSaysSo) {
    const testing::Bytes file =
        testing::make_file(testing::kKindChampionship, testing::realistic_saved_game(Release::v113).bytes());
    RunContext context;
    ReadOptions options;
    EXPECT_TRUE(read_facts(ByteView(file.data(), file.size()), options, context).report()->field.has_value());
    options.field = false;
    EXPECT_FALSE(read_facts(ByteView(file.data(), file.size()), options, context).report()->field.has_value());
}

TEST(Field, EachCarsFactsFromItsRecordAndItsCarIdsTables) {
    const FieldFacts field = field_of(0x80, [](int k, FieldCarFacts& car) {
        if (k != 5) return;
        car.car_id_byte = 0x46;  // id 6 with a player mark
        car.qualifying_time_ms = 81234;
        car.fastest_lap_ms = 88123;
        car.split1_ms = 30000;
        car.split2_ms = 60000;
        car.grid = 3;
        car.fastest_lap_position = 9;
        car.pit_stops = 2;
        car.tyre = 1;
    });
    const FieldCar& car = field.cars.at(5);
    EXPECT_EQ(car.record, 5u);
    EXPECT_TRUE(car.player);
    EXPECT_EQ(car.car_id, 6u);
    EXPECT_EQ(car.number, 6u);              // the builder's racing numbers: id, or id + 1 above 12
    EXPECT_EQ(car.driver, "Finn Fairley");  // the builder's drivers by car id
    EXPECT_EQ(car.team, "Falcon");          // team (6 - 1) / 2 = 2
    EXPECT_EQ(car.position, 6u);
    EXPECT_EQ(car.laps_completed, 10u);
    EXPECT_EQ(car.race_time_ms, 605000u);
    EXPECT_EQ(car.qualifying_time_ms, 81234u);
    EXPECT_EQ(car.fastest_lap_ms, 88123u);
    EXPECT_EQ(car.split1_ms, 30000u);
    EXPECT_EQ(car.split2_ms, 60000u);
    EXPECT_EQ(car.grid, 3u);
    EXPECT_EQ(car.fastest_lap_position, 9u);
    EXPECT_EQ(car.pit_stops, 2u);
    EXPECT_EQ(car.tyre, 1u);
    EXPECT_EQ(car.unplaced, 0u);
    ASSERT_TRUE(car.gap.has_value());
    EXPECT_EQ(car.gap->ms, 5000u);
    EXPECT_FALSE(field.cars.front().gap.has_value());  // the leader's
}

// Unplaced cars after the placed ones: more laps first, then the faster race time.
TEST(Field, ARaceByPositionThenUnplacedByLapsAndTime) {
    const FieldFacts field = field_of(0x80, [](int k, FieldCarFacts& car) {
        car.race_position = static_cast<std::uint8_t>(22 - k);  // record 21 leads
        if (k == 0) car.race_position = 40;                      // past 22
        if (k == 1 || k == 2) car.race_position = 3;             // given twice (record 19 holds 3 too: thrice)
        if (k == 1) car.laps_completed = 9;
        if (k == 2) car.race_time_ms = 100;
    });
    EXPECT_TRUE(field.race);
    const std::vector<std::uint32_t> order = records_in_order(field);
    const std::vector<std::uint32_t> placed = {21, 20, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3};
    EXPECT_EQ(std::vector<std::uint32_t>(order.begin(), order.begin() + 18), placed);
    // Unplaced: records 0, 2, 19 have 10 laps (record 2 the fastest time), record 1 has 9.
    EXPECT_EQ(std::vector<std::uint32_t>(order.begin() + 18, order.end()), (std::vector<std::uint32_t>{2, 0, 19, 1}));
    for (auto it = field.cars.begin() + 18; it != field.cars.end(); ++it) {
        EXPECT_FALSE(it->position.has_value());
        EXPECT_TRUE(it->unplaced & kUnplacedPosition);
    }
    EXPECT_EQ(field.cars.back().gap->laps, 1u);  // a lap behind the leader
}

TEST(Field, ATimedSessionByQualifyingThenFastestLapEqualTimesShareAPlace) {
    const FieldFacts field = field_of(0x44, [](int k, FieldCarFacts& car) {
        car.qualifying_time_ms = k < 4 ? static_cast<std::uint32_t>(90000 - 1000 * (k % 2)) : 0;
        car.fastest_lap_ms = k == 3 ? 95000u : k == 5 ? 91000u : 0xFFFFFFFFu;
    });
    EXPECT_FALSE(field.race);
    const std::vector<std::uint32_t> order = records_in_order(field);
    // 1:29.000: records 1 and 3, record 3 first by its fastest lap (record 1 has none);
    // 1:30.000: records 0 and 2, equal in both; then record 5, with a fastest lap only.
    EXPECT_EQ(std::vector<std::uint32_t>(order.begin(), order.begin() + 5), (std::vector<std::uint32_t>{3, 1, 0, 2, 5}));
    EXPECT_EQ(field.cars[0].position, 1u);
    EXPECT_EQ(field.cars[1].position, 2u);
    EXPECT_EQ(field.cars[2].position, 3u);
    EXPECT_EQ(field.cars[3].position, 3u);  // the same times as record 0
    EXPECT_EQ(field.cars[4].position, 5u);  // no qualifying time, a fastest lap
    EXPECT_FALSE(field.cars[5].position.has_value());  // no time at all
    EXPECT_EQ(field.cars[1].gap->ms, 0u);
    EXPECT_EQ(field.cars[2].gap->ms, 1000u);
}

TEST(Field, WhatCannotBePlacedIsNone) {
    const FieldFacts field = field_of(0x80, [](int k, FieldCarFacts& car) {
        if (k == 0) car.car_id_byte = 0;
        if (k == 1) car.car_id_byte = 23;
        if (k == 2 || k == 3) car.car_id_byte = 9;  // record 8 holds car id 9 too
        if (k == 4) car.race_time_ms = 0x10000000;
        if (k == 5) car.qualifying_time_ms = 0xFFFFFFFF;
        if (k == 6) car.fastest_lap_ms = 0x20000000;
    });
    for (const FieldCar& car : field.cars) {
        SCOPED_TRACE(car.record);
        const bool bad_id = car.record <= 3 || car.record == 8;
        EXPECT_EQ(car.car_id.has_value(), !bad_id);
        EXPECT_EQ((car.unplaced & kUnplacedCarId) != 0, bad_id);
        if (bad_id) {
            EXPECT_FALSE(car.number || car.race_time_ms || car.qualifying_time_ms || car.grid);
            EXPECT_EQ(car.driver, "");
        }
        EXPECT_EQ((car.unplaced & kUnplacedRaceTime) != 0, car.record == 4);
        EXPECT_EQ((car.unplaced & kUnplacedQualifyingTime) != 0, car.record == 5);
        if (car.record == 6) {
            EXPECT_FALSE(car.fastest_lap_ms.has_value());
        }
    }
}

}  // namespace
}  // namespace pitwise
