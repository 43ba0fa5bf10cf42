// The facts record: decoding rules shown as tables of cases on builder-made
// images, and where a record stops when the report ends early.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "image/facts_reader.hpp"
#include "pitwise/output_sink.hpp"
#include "pitwise/pitwise.hpp"
#include "pitwise/writers.hpp"
#include "support/gp3_builder.hpp"

namespace pitwise {
namespace {

using testing::Bytes;
using testing::ImageBuilder;
using testing::Release;

// A forced release of 0 leaves the release to be detected, and any other value is taken as given.
// The file and the context are gone when this returns, so the tests rely on the facts not pointing
// into either of them.
FileFacts facts_of_image(const ImageBuilder& image, std::uint8_t kind = testing::kKindHotlap,
                         std::int32_t forced = 0) {
    const Bytes file = testing::make_file(kind, image.bytes());
    RunContext context;
    return read_facts(ByteView(file.data(), file.size()), ReadOptions{forced}, context);
}

// The report of a reported file (an empty one, failing the test, otherwise).
const ReportFacts& report_of(const FileFacts& facts) {
    // Static, because the function returns a reference that must outlive the call. The other
    // reference returned points into `facts`, so callers keep their FileFacts in a named variable
    // for as long as they use the report.
    static const ReportFacts none;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with a
    // result cannot do. The test therefore runs on with the empty record.
    EXPECT_NE(facts.report(), nullptr);
    return facts.report() != nullptr ? *facts.report() : none;
}

TEST(FactsRules, MaxLockRoundsHalvesUp) {
    const struct {
        std::uint32_t raw;
        std::uint32_t max_lock;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {5, 2}, {57, 20}, {100, 35}, {255, 90}};
    for (const auto& c : cases) EXPECT_EQ(max_lock_of(c.raw), c.max_lock) << c.raw;
}

TEST(FactsRules, AidStateFromItsTwoWords) {
    EXPECT_EQ(aid_state_text(true, true), "on");
    // The two flags are not interchangeable: this case and the next would trade results if the
    // arguments were swapped.
    EXPECT_EQ(aid_state_text(true, false), "on?");
    EXPECT_EQ(aid_state_text(false, true), "off");
    EXPECT_EQ(aid_state_text(false, false), "---");
}

TEST(FactsRules, AntiRollBarTables) {
    const struct {
        std::uint32_t index;
        std::optional<std::int32_t> front;
        std::optional<std::int32_t> rear;
    } cases[] = {{0, 0, 0}, {1, 500, 50}, {5, 3000, 300}, {7, 5500, 550}, {10, 12500, 1250},
                 {11, std::nullopt, std::nullopt}, {0xFFFF, std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(arb_front_value(c.index), c.front);
        EXPECT_EQ(arb_rear_value(c.index), c.rear);
    }
}

// Each bit of the enabled and available words, and of the log samples,
// belongs to one aid; steering help is also enabled by the car's assist flag.
TEST(FactsRules, AidBitsOfTheWordsAndTheLog) {
    const struct {
        int aid;
        std::uint16_t word_bit;
        std::uint8_t log_bit;  // 0: never logged
    } aids[] = {{0, 0x0001, 0x80}, {1, 0x0002, 0x40}, {2, 0x0004, 0x20}, {3, 0x0008, 0x10},
                {4, 0x0100, 0x00}, {5, 0x0200, 0x00}, {6, 0x0010, 0x01}, {7, 0x0020, 0x08}};
    for (const auto& a : aids) {
        SCOPED_TRACE(a.aid);
        ImageBuilder image = testing::realistic_hotlap(Release::v113);
        // The two words are complements, so reading one in place of the other fails for all eight
        // aids. Aid 6, for example, has enabled 0x0010 and available 0xFFEF. The mask and cast
        // bring the int that ~ yields back to 16 bits.
        image.aids_enabled(1, a.word_bit).aids_available(static_cast<std::uint16_t>(0xFFFF & ~a.word_bit));
        // Cleared because this car's assist flag can enable aid 7 by itself, which would break the
        // rows where aid 7 must be off.
        image.car(1, 6).assist_flags(0);
        // Every sample holds every bit but this aid's: the log marks it (when it is logged at all).
        const std::size_t samples = 4;
        // The log's extent is the difference of the two numbers, at 7 bytes a sample: 28 bytes for
        // 4 samples.
        image.log_header(1000, 1000 + 7 * samples);
        // The image ends right after the fourth sample, so the log just fits. A log reaching past
        // the image would end the report before the controller facts are filled.
        image.resize(image.first_sample() + 7 * samples);
        // A cleared bit is what marks an aid as used. Aid 0 gives samples of 0x7F; aids 4 and 5
        // have no log bit, so their samples are 0xFF and mark nothing.
        for (std::size_t k = 0; k < samples; ++k) image.sample_aid_bits(k, static_cast<std::uint8_t>(0xFF & ~a.log_bit));
        // The release is given here, so these cases do not depend on detecting it from the resized
        // image.
        const FileFacts facts = facts_of_image(image, testing::kKindHotlap, 113);
        const ReportFacts& report = report_of(facts);
        // Fatal, since the loop below reads through the optional, which must not be done when it
        // is empty.
        ASSERT_TRUE(report.controller.has_value());
        for (int i = 0; i < 8; ++i) {
            const AidFacts& aid = report.controller->aids[static_cast<std::size_t>(i)];
            EXPECT_EQ(aid.name, kAidNames[static_cast<std::size_t>(i)]);
            EXPECT_EQ(aid.enabled, i == a.aid) << i;
            EXPECT_EQ(aid.available, i != a.aid) << i;
            EXPECT_EQ(aid.logged, i == a.aid && a.log_bit != 0) << i;
            EXPECT_EQ(aid.in_use(), i == a.aid) << i;  // on, whether or not the log marks it
        }
    }
    // With the enabled word at 0, the assist flag 0x20 is the one thing left that can turn aid 7
    // on.
    ImageBuilder image = testing::realistic_hotlap(Release::v113);
    image.aids_enabled(1, 0).car(1, 6).assist_flags(0x20);
    const FileFacts facts = facts_of_image(image);
    const ReportFacts& report = report_of(facts);
    ASSERT_TRUE(report.controller.has_value());
    EXPECT_TRUE(report.controller->aids[7].enabled);
}

TEST(FactsRules, PowerWeightAndFuelConversions) {
    const struct {
        std::uint16_t power_raw, weight_lb, fuel_x64;
        std::int32_t bhp;
        // Power is raw / 20.48 with the fraction dropped: 14336 gives 700, 20 gives 0.98 and so 0,
        // 21 gives 1.03 and so 1. Fuel is in 64ths of a lap, so 96 gives 1.5. The 0xFFFF row shows
        // that the words are read as unsigned; as signed ones they would be -1.
        double kg, laps;
    } cases[] = {{0, 0, 0, 0, 0, 0},
                 {14336, 1323, 640, 700, 1323 * 0.45359, 10.0},
                 {20, 1, 1, 0, 0.45359, 0.015625},
                 {21, 2, 96, 1, 0.90718, 1.5},
                 {0xFFFF, 0xFFFF, 0xFFFF, 3199, 0xFFFF * 0.45359, 0xFFFF / 64.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power_raw);
        ImageBuilder image = testing::realistic_hotlap(Release::v100);
        image.car(1, 6).power_raw(c.power_raw).weight_lb(c.weight_lb).fuel_x64(c.fuel_x64);
        const FileFacts facts = facts_of_image(image);
        const ReportFacts& report = report_of(facts);
        ASSERT_TRUE(report.car.has_value());
        EXPECT_EQ(report.car->power_bhp, c.bhp);
        // Compared within a few units in the last place, as the product may round differently from
        // the literal in the table.
        EXPECT_DOUBLE_EQ(report.car->weight_kg, c.kg);
        EXPECT_DOUBLE_EQ(report.car->fuel_laps, c.laps);
    }
}

// A record holds what the report showed up to where it ended, and nothing after.
TEST(FactsRecord, EarlyEndsKeepWhatCameBefore) {
    ImageBuilder not_started = testing::realistic_saved_game(Release::v113);
    not_started.session_started(0);
    ImageBuilder no_car = testing::realistic_saved_game(Release::v113);
    // Both references to the player's car are cleared, and the loop below gives the records plain
    // ids 1 to 22 with no player mark, so neither way leads to a car.
    no_car.player_car_ref(0, 0).player_car_ref(1, 0);
    for (int k = 0; k < 22; ++k) no_car.car(0, k).car_id(static_cast<std::uint8_t>(k + 1));
    ImageBuilder log_past = testing::realistic_hotlap(Release::v113);
    log_past.log_header(1000, 999);  // the difference wraps: far more samples than the image holds
    const struct {
        const char* name;
        // A reference, so the builders above must outlive the table.
        const ImageBuilder& image;
        std::uint8_t kind;
        ReportEnd end;
        bool car;
    } cases[] = {
        {"session not started", not_started, testing::kKindChampionship, ReportEnd::session_not_started, false},
        {"no player's car", no_car, testing::kKindChampionship, ReportEnd::player_car_not_found, false},
        {"log past the image", log_past, testing::kKindHotlap, ReportEnd::controller_log_past_image, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileFacts facts = facts_of_image(c.image, c.kind);
        const ReportFacts& report = report_of(facts);
        EXPECT_EQ(report.end, c.end);
        // Only the log past the image counts as stopped; the other two ends are early but
        // ordinary. That log is met after the car has been read, which is why its row alone keeps
        // a car.
        EXPECT_EQ(facts.stopped(), c.end == ReportEnd::controller_log_past_image);
        EXPECT_EQ(report.session.release, 113);
        EXPECT_FALSE(report.session.release_forced);
        EXPECT_EQ(report.car.has_value(), c.car);
        EXPECT_FALSE(report.controller.has_value());
        EXPECT_FALSE(report.setup.has_value());
    }
}

// A refused or ignored file's record carries its verdict and nothing else.
TEST(FactsRecord, RefusedFileCarriesItsKindAlone) {
    // The trailer is correct, so the refusal comes from the three bytes of the body and not from a
    // checksum.
    const Bytes bad = testing::make_file_from_body(testing::kKindHotlap, {1, 2, 3}, testing::Trailer::correct, 0);
    RunContext context;
    const FileFacts facts = read_facts(ByteView(bad.data(), bad.size()), ReadOptions{}, context);
    ASSERT_NE(facts.refusal(), nullptr);
    EXPECT_EQ(facts.refusal()->kind, RefusalKind::not_gp3_data);
    EXPECT_FALSE(facts.checksum_mismatch);
    EXPECT_FALSE(facts.image_digest.has_value());
    EXPECT_EQ(facts.report(), nullptr);
    // No bytes at all is ignored rather than refused, so this record has no refusal either. The
    // context is the one that has just met a refused file.
    const FileFacts empty = read_facts(ByteView(), ReadOptions{}, context);
    EXPECT_TRUE(empty.ignored());
    EXPECT_EQ(empty.refusal(), nullptr);

    // The file itself is well formed and its image can be taken out, but 100 bytes are too few for
    // a report. The refusal's length is therefore the image's, not the file's.
    const ImageBuilder short_image(Release::v113, 100);
    const FileFacts truncated = facts_of_image(short_image);
    ASSERT_NE(truncated.refusal(), nullptr);
    EXPECT_EQ(truncated.refusal()->kind, RefusalKind::truncated);
    EXPECT_EQ(truncated.refusal()->length, 100u);
    EXPECT_GT(truncated.refusal()->needed, 100u);
    EXPECT_TRUE(truncated.image_digest.has_value());  // its image was read
}

// Hotlap and saved-game times are alternatives; the rules of what a report
// shows (splits, qualifying time, the first four stops) are applied once.
TEST(FactsRecord, TimesAndTheRulesOfWhatIsShown) {
    ImageBuilder hotlap = testing::realistic_hotlap(Release::v113);
    // A first split of 0 hides both splits, even though the second is given as 40000; the lap of
    // 90000 still stands.
    hotlap.car(0, 6).lap_times_a(0, 40000, 90000);  // split 1 of 0: no splits
    const FileFacts lap_file = facts_of_image(hotlap);
    const ReportFacts& lap = report_of(lap_file);
    ASSERT_TRUE(lap.car.has_value());
    const auto* hotlap_times = std::get_if<HotlapTimes>(&lap.car->times);
    ASSERT_NE(hotlap_times, nullptr);
    ASSERT_TRUE(hotlap_times->lap.has_value());
    EXPECT_EQ(hotlap_times->lap->lap, 90000u);
    EXPECT_FALSE(hotlap_times->lap->splits.has_value());
    EXPECT_FALSE(hotlap_times->from_fastest_lap);

    // A lap of 0xFFFFFFFF means no time, so the reader falls back to the fastest lap and takes its
    // splits along with it.
    hotlap.car(0, 6).lap_times_a(0, 0, 0xFFFFFFFFu).fastest_lap_times(30000, 60000, 91000);
    const FileFacts fastest_file = facts_of_image(hotlap);
    const ReportFacts& fastest = report_of(fastest_file);
    const auto& from_fastest = std::get<HotlapTimes>(fastest.car->times);
    EXPECT_TRUE(from_fastest.from_fastest_lap);
    ASSERT_TRUE(from_fastest.lap && from_fastest.lap->splits);
    EXPECT_EQ(from_fastest.lap->splits->split1, 30000u);
    EXPECT_EQ(from_fastest.lap->splits->split2, 60000u);

    const FileFacts race_file = facts_of_image(testing::realistic_saved_game(Release::v113), testing::kKindChampionship);
    const ReportFacts& race = report_of(race_file);
    ASSERT_TRUE(race.car.has_value());
    const auto* saved = std::get_if<SavedGameTimes>(&race.car->times);
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(race.session.race.has_value());
    ASSERT_TRUE(saved->race.has_value());
    // The laps done appear both in the session and in the car's times, and the two must agree.
    EXPECT_EQ(saved->race->laps_done, race.session.race->laps_done);
    ASSERT_TRUE(race.setup.has_value());
    ASSERT_TRUE(race.setup->pit_strategy.has_value());
    EXPECT_LE(race.setup->pit_strategy->shown_stops(), PitStrategy::kStopRoom);
}

// The count is kept as given and only the number shown is capped: a count of 255 still shows 4.
// Code that walks the stored stops has to use the shown number as its bound.
TEST(FactsRecord, PitStopsPastTheRoomShowTheFourStored) {
    const struct {
        std::uint32_t count, shown;
    } cases[] = {{0, 0}, {1, 1}, {4, 4}, {5, 4}, {255, 4}};
    for (const auto& c : cases) {
        PitStrategy pit;
        pit.stop_count = c.count;
        EXPECT_EQ(pit.shown_stops(), c.shown) << c.count;
    }
}

// The digest is of the game image: a stored copy of a packed file's image
// has the same digest, another image another one.
TEST(FactsRecord, DigestOfTheImageNotOfTheFile) {
    const ImageBuilder image = testing::realistic_hotlap(Release::v113);
    RunContext context;
    const Bytes packed = testing::make_file(testing::kKindHotlap, image.bytes());
    // The last argument stores the body instead of packing it.
    const Bytes stored = testing::make_file(testing::kKindHotlap, image.bytes(), false);
    const FileFacts a = read_facts(ByteView(packed.data(), packed.size()), {}, context);
    const FileFacts b = read_facts(ByteView(stored.data(), stored.size()), {}, context);
    ASSERT_TRUE(a.image_digest && b.image_digest);
    // Without this check, equal digests could merely mean that the two files were the same bytes.
    EXPECT_NE(packed, stored);
    EXPECT_EQ(*a.image_digest, *b.image_digest);
    ImageBuilder other = image;
    other.car(0, 6).lap_times_a(1, 2, 3);
    const FileFacts c = facts_of_image(other);
    ASSERT_TRUE(c.image_digest.has_value());
    EXPECT_NE(*a.image_digest, *c.image_digest);
}

// Without image_digest the record has no digest and is otherwise the same:
// the text report, which never shows the digest, reads without it.
TEST(FactsRecord, DigestOnlyWhenAsked) {
    const Bytes file = testing::make_file(testing::kKindHotlap, testing::realistic_hotlap(Release::v113).bytes());
    RunContext context;
    const ByteView bytes(file.data(), file.size());
    const FileFacts with = read_facts(bytes, {}, context);
    const FileFacts without = read_facts(bytes, ReadOptions{.image_digest = false}, context);
    ASSERT_TRUE(with.image_digest.has_value());
    EXPECT_FALSE(without.image_digest.has_value());
    const auto text_of = [](const FileFacts& facts) {
        StringSink sink;
        write_text_report(facts, "lap.gp3", sink, TextOptions{});
        return sink.take();
    };
    EXPECT_EQ(text_of(with), text_of(without));
    // The JSON record does show the digest, so it is dropped from a copy first; whatever differs
    // after that would be a real change in the facts.
    FileFacts digest_dropped = with;
    digest_dropped.image_digest.reset();
    StringSink json_dropped, json_without;
    write_json_record(json_dropped, "lap.gp3", digest_dropped);
    write_json_record(json_without, "lap.gp3", without);
    EXPECT_EQ(json_dropped.text(), json_without.text());
    // The key stays in the record with a null value instead of being left out.
    EXPECT_NE(json_dropped.text().find("\"image_digest\":null"), std::string::npos);
}

TEST(FactsRecord, ForcedReleaseIsMarked) {
    const ImageBuilder image = testing::realistic_saved_game(Release::v113);
    const FileFacts detected = facts_of_image(image, testing::kKindChampionship);
    // Forcing the very release that detection finds shows that the mark records the choice, not a
    // difference in the result.
    const FileFacts forced = facts_of_image(image, testing::kKindChampionship, 113);
    EXPECT_FALSE(report_of(detected).session.release_forced);
    EXPECT_TRUE(report_of(forced).session.release_forced);
    EXPECT_EQ(report_of(forced).session.release, 113);
    // A divisor of 0 must come through as an infinite frame rate in a normal report, not as a
    // refusal.
    const ImageBuilder zero_divisor = ImageBuilder(testing::realistic_saved_game(Release::v113)).frame_rate_divisor(0);
    const FileFacts infinite = facts_of_image(zero_divisor, testing::kKindChampionship);
    EXPECT_TRUE(std::isinf(report_of(infinite).session.frame_rate));
}

}  // namespace
}  // namespace pitwise
