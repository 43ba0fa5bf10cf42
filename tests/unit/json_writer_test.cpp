// The JSON Lines writer from facts records built by hand
// (support/record_fixtures.hpp): the record of each status, the escaping of
// names, times and their absence, numbers JSON cannot hold, the early ends
// and the image digest. Every record written is also validated against
// doc/pitwise.schema.json, and the schema's keys are held to the
// description of the facts (pitwise/fields.hpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/number_text.hpp"
#include "e2e/machine_output_support.hpp"
#include "pitwise/fields.hpp"
#include "pitwise/writers.hpp"
#include "report/fact_texts.hpp"
#include "report/json_text.hpp"
#include "support/record_fixtures.hpp"

namespace pitwise {
namespace {

using namespace testing::record_fixtures;
using testing::expect_schema_valid;

std::string json_of(const FileFacts& facts, std::string_view name = "f.gp3") {
    StringSink sink;
    write_json_record(sink, name, facts);
    return sink.take();
}

// Expects `fragment` in the record.
#define EXPECT_HAS(record, fragment) EXPECT_NE((record).find(fragment), std::string::npos) << (record)

TEST(JsonWriter, RecordOfEachStatus) {
    const FileFacts refused = refused_facts(RefusalKind::not_gp3_data);
    FileFacts warned = refused_facts(RefusalKind::truncated);
    std::get<Refusal>(warned.outcome).needed = 82361;
    warned.checksum_mismatch = true;
    warned.image_digest = hotlap_facts().image_digest;  // a truncated image was read
    const FileFacts ignored;  // the record's default outcome
    FileFacts stopped = hotlap_facts();
    report_of(stopped).end = ReportEnd::controller_log_past_image;
    report_of(stopped).controller.reset();
    report_of(stopped).setup.reset();

    EXPECT_EQ(json_of(refused), R"({"file":"f.gp3","status":"error","warnings":[],"message":"not a gp3 data file",)"
                                R"("image_digest":null})"
                                "\n");
    EXPECT_EQ(json_of(warned), R"({"file":"f.gp3","status":"error","warnings":["checksum error"],"message":)"
                               R"("truncated hotlap or saved game: 0 bytes of game data, at least 82361 needed",)"
                               R"("image_digest":"00ff00ff00ff00ff00ff00ff00ff00ff"})"
                               "\n");
    const std::string ignored_json = json_of(ignored);
    const std::string ignored_start =
        R"({"file":"f.gp3","status":"ignored","warnings":[],"message":"nothing to report: )";
    EXPECT_EQ(ignored_json.rfind(ignored_start, 0), 0u) << ignored_json;
    EXPECT_EQ(ignored_json.find("\"release\""), std::string::npos) << ignored_json;
    EXPECT_HAS(ignored_json, "\",\"image_digest\":null}\n");

    const std::string stopped_json = json_of(stopped);
    EXPECT_HAS(stopped_json, R"("status":"stopped","warnings":[],"message":"the controller log runs past)");
    EXPECT_HAS(stopped_json, R"("report_end":{"after":"car_summary","reason":"controller_log_past_image",)"
                             R"("text":"Internal error! Error code 1"})");
    EXPECT_HAS(stopped_json, R"("driver":"Gia Greystone")");
    EXPECT_HAS(stopped_json, R"(,"controller":null,"setup":null,"field":null,"image_digest":"00ff)");

    const std::string race_json = json_of(race_facts());
    EXPECT_EQ(race_json.rfind(R"({"file":"f.gp3","status":"reported","warnings":[],"report_end":null,)", 0), 0u)
        << race_json;
    EXPECT_EQ(race_json.find("\"message\""), std::string::npos) << race_json;
    EXPECT_EQ(race_json.find('\n'), race_json.size() - 1) << "one line";
    const std::string race_end = R"("pitstops_done":1}},"field":null,"image_digest":"0123456789abcdeffedcba9876543210"})" "\n";
    EXPECT_EQ(race_json.substr(race_json.size() - std::min(race_json.size(), race_end.size())), race_end);

    expect_schema_valid(json_of(refused) + json_of(warned) + ignored_json + stopped_json + race_json +
                        json_of(hotlap_facts()));
}

TEST(JsonWriter, EveryValueOfACompleteRace) {
    const std::string json = json_of(race_facts());
    EXPECT_HAS(json, R"("release":{"hundredths":100,"text":"1.00","forced":false},"kind":"saved game")");
    EXPECT_HAS(json, "\"track\":{\"index\":14,\"name\":\"N\xC3\xBCrburgring\"}");
    EXPECT_HAS(json, R"("level":{"index":4,"name":"Ace","variant":1,"variant_mark":"/"})");
    EXPECT_HAS(json, R"("frame_rate":{"divisor":10,"fps":25.6,"text":"25.6"})");
    EXPECT_HAS(json, R"("race_type":{"index":3,"name":"Championship Season"})");
    EXPECT_HAS(json, R"("session":{"mode":128,"name":"Race","started":true,)"
                     R"("race":{"distance_percent":50,"laps_total":34,"laps_done":12},"timed":null})");
    EXPECT_HAS(json, R"("weather":{"custom":true,"rain_percent":30})");
    EXPECT_HAS(json, R"("car":{"found_by_search":false,"id":3,"id_byte":131,"number":3,"driver":"Cara Castell",)"
                     R"("team":"Azure GP","engine":"Brava V10","power_raw":15694,"power_bhp":766,)");
    EXPECT_HAS(json, R"("weight_lb":1322,"weight_kg":599.64598,"fuel_x64":1274,"fuel_laps":19.90625)");
    EXPECT_HAS(json, R"("times":{"lap":null,"race":{"laps_done":12,"time":{"ms":1125927,"text":"0h18m45.927s"},)"
                     R"("position":5,"laps_completed":12})");
    EXPECT_HAS(json, R"("qualifying":{"time":{"ms":84509,"text":"1:24.509"},"grid_position":20})");
    EXPECT_HAS(json, R"("fastest_lap":{"time":{"ms":88134,"text":"1:28.134"},"split1":{"ms":27082,)"
                     R"("text":"0:27.082"},"split2":{"ms":58106,"text":"0:58.106"},"position":5}})");
    EXPECT_HAS(json, R"("controller":{"aids":[{"key":"F1","name":"Auto Brake","state":"on","enabled":true,)"
                     R"("available":true,"marker":false},)");
    EXPECT_HAS(json, R"({"key":"F8","name":"Steering Help","state":"off","enabled":false,"available":true,)"
                     R"("marker":true}],)");
    EXPECT_HAS(json, R"("controls":[{"name":"Clutch","device":"digital","mode":"analog","lsz_percent":10},)");
    EXPECT_HAS(json, R"({"name":"Steering","device":"digital","mode":"analog","lsz_percent":40}])");
    EXPECT_HAS(json, R"("sh_percent":35,"max_lock_raw":100,"max_lock":35,"rwcs_percent":15})");
    EXPECT_HAS(json, R"("setup":{"car_id":3,"track":14,"leading_pair":[13,10],"rear_front_balance":28,)");
    EXPECT_HAS(json, R"("rear_percent":53.5,"front_percent":46.5,"balance_text":"R53.500:46.500F",)"
                     R"("row_of_six":[20,18,14,11,9,6],"lmh":{"setting":1,"name":"Medium"},)");
    EXPECT_HAS(json, R"("arb_front":{"index":5,"value":3000,"text":"03000"},)"
                     R"("arb_rear":{"index":3,"value":150,"text":"0150"})");
    EXPECT_HAS(json, R"("tyre":{"code":0,"name":"Soft Drys"},"current_tyre":{"code":1,"name":"Hard Drys"})");
    EXPECT_HAS(json, R"("wheels":[{"wheel":0,"values":[5,0,0,0,0,45,117],"text":"05/0/0/00/00/0450/58.5"},)");
    EXPECT_HAS(json, R"({"wheel":2,"values":[7,0,0,0,0,52,120],"text":"07/0/0/00/00/0520/60.0"})");
    // Six stops stored, the four the strategy holds listed.
    EXPECT_HAS(json, R"("pit_strategy":{"automatic":true,"pit_stops":6,"pit_stop_percents":[50,30,20,10],)"
                     R"("pitstops_done":1}})");
}

TEST(JsonWriter, EscapesNamesAndConvertsLatin1) {
    struct Case {
        const char* what;
        std::string stored;  // as the game stores a name, ISO 8859-1
        std::string json;    // the string literal in the record
    };
    const Case cases[] = {
        {"quotes", R"(Ann "Ace" Ashdown)", R"("Ann \"Ace\" Ashdown")"},
        {"comma", "Ashdown, Ann", R"("Ashdown, Ann")"},
        {"line ends and tab", "a\nb\r\tc", R"("a\nb\r\tc")"},
        {"backslash", R"(C:\gp3\lap)", R"("C:\\gp3\\lap")"},
        {"other control characters", std::string("\x01\x08\x0C\x1F\x7F", 5), R"("\u0001\b\f\u001f)" "\x7F\""},
        {"NUL", std::string("a\0b", 3), R"("a\u0000b")"},
        {"0xFC", "M\xFCller", "\"M\xC3\xBCller\""},
        {"0xFF and 0xA0", "\xFF\xA0", "\"\xC3\xBF\xC2\xA0\""},
        {"a formula, kept as it is", "=cmd|' /C calc'!A0", R"("=cmd|' /C calc'!A0")"},
        // past the first eight bytes, where the text is scanned eight at a time
        {"long, one escape late", "Heinz-Harald Frentzen\t", R"("Heinz-Harald Frentzen\t")"},
        {"long, several", "Jacques \"JV\" Villeneuve\\Williams\x1F", R"("Jacques \"JV\" Villeneuve\\Williams\u001f")"},
        {"long, 0xFC late", "Michael Schumacher-M\xFCller", "\"Michael Schumacher-M\xC3\xBCller\""},
    };
    std::string all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileFacts f = race_facts();
        car_of(f).driver = c.stored;
        car_of(f).team = c.stored;
        const std::string json = json_of(f);
        EXPECT_HAS(json, "\"driver\":" + c.json + ",\"team\":" + c.json + ",");
        EXPECT_EQ(json.find('\n'), json.size() - 1) << "one line";
        all += json;
    }
    expect_schema_valid(all);
}

// The code words of the refusals, by which a program such as the web page
// words its own message: one for each kind, the kind's name.
TEST(RefusalCode, OneWordPerKind) {
    const struct {
        RefusalKind kind;
        std::string_view code;
    } cases[] = {
        {RefusalKind::cannot_open, "cannot_open"},
        {RefusalKind::cannot_read, "cannot_read"},
        {RefusalKind::too_large, "too_large"},
        {RefusalKind::corrupt_packed_data, "corrupt_packed_data"},
        {RefusalKind::not_gp3_data, "not_gp3_data"},
        {RefusalKind::not_hotlap_or_saved_game, "not_hotlap_or_saved_game"},
        {RefusalKind::truncated, "truncated"},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal_code(c.kind), c.code);
    EXPECT_EQ(refusal_code(static_cast<RefusalKind>(99)), "other");
}

TEST(JsonWriter, FileNameAsUtf8OrLatin1) {
    const FileFacts refused = refused_facts(RefusalKind::cannot_open, ENOENT);
    const struct {
        std::string name;
        std::string json;
    } cases[] = {
        {"laps/M\xC3\xBCller.gp3", "\"laps/M\xC3\xBCller.gp3\""},  // UTF-8 stays as it is
        {"laps/M\xFCller.gp3", "\"laps/M\xC3\xBCller.gp3\""},      // not UTF-8: read as ISO 8859-1
        {"a \"b\", c\\d\ne.gp3", R"("a \"b\", c\\d\ne.gp3")"},
        {"=1+1.gp3", R"("=1+1.gp3")"},  // no formula defence in JSON
    };
    std::string all;
    for (const auto& c : cases) {
        // A refusal quotes the name as given: it is converted the same way.
        const std::string json = json_of(refused, c.name);
        EXPECT_HAS(json, "{\"file\":" + c.json + ",");
        EXPECT_HAS(json, "\"message\":\"could not open file '" + c.json.substr(1, c.json.size() - 2) +
                             "': No such file or directory\"");
        all += json;
    }
    expect_schema_valid(all);
}

TEST(JsonWriter, TimesAndTheirAbsence) {
    FileFacts race = race_facts();
    race_result_of(race).time = 0xF0000000u;
    race_result_of(race).qualifying_time.reset();
    saved_game_times_of(race).fastest = LapTimes{0x10000000u, std::nullopt};  // the splits left out
    const std::string race_json = json_of(race);
    EXPECT_HAS(race_json, R"("race":{"laps_done":12,"time":{"ms":null,"text":"------------"},)");
    EXPECT_HAS(race_json, R"("qualifying":{"time":{"ms":null,"text":"n/a"},"grid_position":20})");
    EXPECT_HAS(race_json, R"("fastest_lap":{"time":{"ms":null,"text":"-:--.---"},"split1":null,"split2":null,)");

    FileFacts largest = race_facts();
    race_result_of(largest).time = 0x0FFFFFFFu;
    saved_game_times_of(largest).fastest = LapTimes{0, Splits{1, 0xFFFFFFFFu}};
    const std::string largest_json = json_of(largest);
    EXPECT_HAS(largest_json, R"("time":{"ms":268435455,"text":"74h33m55.455s"})");
    EXPECT_HAS(largest_json, R"("time":{"ms":0,"text":"0:00.000"},"split1":{"ms":1,"text":"0:00.001"},)"
                             R"("split2":{"ms":null,"text":"-:--.---"})");

    FileFacts no_lap_car = hotlap_facts();
    testing::hotlap_times_of(no_lap_car) = HotlapTimes{std::nullopt, false};
    const std::string no_lap_car_json = json_of(no_lap_car);
    EXPECT_HAS(no_lap_car_json, R"("times":{"lap":{"car_found":false,"from_fastest_lap":false,)"
                                R"("time":{"ms":null,"text":"-:--.---"},"split1":null,"split2":null},)"
                                R"("race":null,"qualifying":null,"fastest_lap":null})");

    FileFacts from_fastest = hotlap_facts();
    testing::hotlap_times_of(from_fastest).from_fastest_lap = true;
    const std::string from_fastest_json = json_of(from_fastest);
    EXPECT_HAS(from_fastest_json, R"("lap":{"car_found":true,"from_fastest_lap":true,)"
                                  R"("time":{"ms":105337,"text":"1:45.337"},"split1":{"ms":31204,)");

    FileFacts practice = race_facts();
    saved_game_times_of(practice).race.reset();
    const std::string practice_json = json_of(practice);
    EXPECT_HAS(practice_json, R"("times":{"lap":null,"race":null,"qualifying":null,"fastest_lap":{)");

    expect_schema_valid(race_json + largest_json + no_lap_car_json + from_fastest_json + practice_json);
}

TEST(JsonWriter, FrameRatesAndOtherDoubles) {
    struct Case {
        std::uint32_t divisor;
        double rate;
        std::string fragment;
    };
    const Case cases[] = {
        {0, std::numeric_limits<double>::infinity(), R"("frame_rate":{"divisor":0,"fps":null,"text":"inf"})"},
        {3, 256.0 / 3, R"("frame_rate":{"divisor":3,"fps":85.33333333333333,"text":"85.3"})"},
        {8, 32, R"("frame_rate":{"divisor":8,"fps":32,"text":"32.0"})"},
        {2147483648u, 256.0 / 2147483648u, R"("frame_rate":{"divisor":2147483648,"fps":1.1920928955078125e-07,)"
                                            R"("text":"0.0"})"},
    };
    std::string all;
    for (const Case& c : cases) {
        FileFacts f = race_facts();
        report_of(f).session.frame_rate_divisor = c.divisor;
        report_of(f).session.frame_rate = c.rate;
        const std::string json = json_of(f);
        EXPECT_HAS(json, c.fragment);
        all += json;
    }
    expect_schema_valid(all);
}

// The builder gathers text in a room of its own and hands it on in pieces:
// values that cross the room's end, and texts longer than the room, come
// out whole, and the string holds a value as soon as it is complete.
TEST(JsonText, ValuesAcrossAndLongerThanTheBuildersRoom) {
    // Each piece's text and its JSON form, put together by hand.
    struct Piece {
        std::string text;
        std::string json;
    };
    const Piece pieces[] = {
        {"plain", "plain"}, {"q\"", "q\\\""}, {"\n\t", "\\n\\t"}, {"\x01", "\\u0001"},
        {"\xC2\x85", "\\u0085"}, {"\xE2\x80\xA8", "\\u2028"}, {"\xC3\xBC", "\xC3\xBC"},
        {"twelve bytes", "twelve bytes"},
    };
    for (const std::size_t length : {std::size_t{100}, std::size_t{5000}, std::size_t{20000}}) {
        SCOPED_TRACE(length);
        std::string text;
        std::string json;
        for (std::size_t k = 0; text.size() < length; ++k) {
            text += pieces[k % std::size(pieces)].text;
            json += pieces[k % std::size(pieces)].json;
        }
        std::string lone;
        append_json_string(lone, text);
        EXPECT_EQ(lone, std::string(1, '"').append(json).append(1, '"'));

        // Many members, the room's end falling inside keys, numbers and texts.
        std::string out;
        std::string expected = "{";
        JsonBuilder builder(out);
        builder.begin_object();
        for (std::size_t k = 0; k < length / 10; ++k) {
            const std::string number = std::to_string(k);
            const std::string name = std::string("k").append(number);
            builder.key(name).begin_array().integer(static_cast<std::int64_t>(k)).string(pieces[k % 8].text).null();
            builder.boolean(k % 2 == 0).end_array();
            for (const std::string_view part : {std::string_view(k == 0 ? "\"" : ",\""), std::string_view(name),
                                                std::string_view("\":["), std::string_view(number),
                                                std::string_view(",\""), std::string_view(pieces[k % 8].json),
                                                std::string_view("\",null,"),
                                                std::string_view(k % 2 == 0 ? "true]" : "false]")}) {
                expected += part;
            }
        }
        builder.key("text").string(text).end_object();
        expected.append(",\"text\":\"").append(json).append("\"}");
        EXPECT_EQ(out, expected) << "whole while the builder is still there";
    }
    // A long text is escaped in pieces: a character the escapes read whole
    // is never cut, wherever a piece would end.
    for (std::size_t pad = 505; pad <= 515; ++pad) {
        SCOPED_TRACE(pad);
        std::string text(pad, 'x');
        text.append("\xE2\x80\xA9\xC2\x85\xE2\x80\xA8").append(pad, 'y');
        std::string expected(1, '"');
        expected.append(pad, 'x').append(R"(\u2029\u0085\u2028)").append(pad, 'y').append(1, '"');
        std::string out;
        append_json_string(out, text);
        EXPECT_EQ(out, expected);
    }
    std::string unfinished;
    JsonBuilder(unfinished).begin_array().integer(1).string("a");
    EXPECT_EQ(unfinished, R"([1,"a")") << "what was written, once the builder goes";
}

// Texts of every length to 40 with one byte that is not written as it is
// at each place: the short texts tested in a word or two, the last bytes of
// a longer one tested again with the eight before them, and ISO 8859-1
// written as UTF-8, all as the escapes give them one byte at a time.
TEST(JsonText, EveryByteEscapedWhereverItFallsInTheText) {
    // One byte's JSON form: of UTF-8 (a byte from 0x80 on stands for itself
    // here) or of ISO 8859-1.
    const auto byte_json = [](unsigned char b, bool latin1) -> std::string {
        switch (b) {
            case '"': return "\\\"";
            case '\\': return "\\\\";
            case '\n': return "\\n";
            case '\t': return "\\t";
            case 0x01: return "\\u0001";
            case 0x85: return latin1 ? "\\u0085" : "\x85";
            case 0xFC: return latin1 ? "\xC3\xBC" : "\xFC";
            default: return std::string(1, static_cast<char>(b));
        }
    };
    for (const bool latin1 : {false, true}) {
        for (const unsigned char odd : {'"', '\\', '\n', '\t', '\x01', '\x7F', '\x85', '\xFC'}) {
            for (std::size_t size = 0; size <= 40; ++size) {
                for (std::size_t place = 0; place <= size; ++place) {  // `size`: none odd
                    std::string text;
                    std::string expected = "[1,\"";
                    for (std::size_t k = 0; k < size; ++k) {
                        const unsigned char b = k == place ? odd : static_cast<unsigned char>('a' + k % 26);
                        text.push_back(static_cast<char>(b));
                        expected += byte_json(b, latin1);
                    }
                    expected += "\",2]";
                    std::string out;
                    JsonBuilder json(out);
                    json.begin_array().integer(1);
                    if (latin1) json.latin1(text); else json.string(text);
                    json.integer(2).end_array();
                    ASSERT_EQ(out, expected) << "latin1 " << latin1 << ", byte " << int{odd} << ", size " << size
                                             << ", at " << place;
                }
            }
        }
    }
}

TEST(JsonText, DoublesReadBackExactly) {
    for (const double value : {0.1, 1.0 / 3, 599.64598, 1e300, -2.5e-300, 5e-324, 0.0, -0.0, 123456789012345678.0}) {
        std::string text;
        append_shortest(text, value);
        double read = 1;
        const std::from_chars_result end = std::from_chars(text.data(), text.data() + text.size(), read);
        EXPECT_EQ(end.ptr, text.data() + text.size()) << text;
        EXPECT_EQ(read, value) << text;
        EXPECT_EQ(std::signbit(read), std::signbit(value)) << text;
        EXPECT_EQ(text.find(','), std::string::npos) << text;
    }
    std::string shortest;
    append_shortest(shortest, 0.1);
    EXPECT_EQ(shortest, "0.1");
}

// The short path for values with a few decimals gives what the general
// algorithm gives: binary fractions as the fuel is stored, decimals as
// weights and percentages are, any bits in its range and the values at its
// edges, each also negative.
TEST(JsonText, ShortestOfFewDecimalsAsTheGeneralAlgorithm) {
    std::vector<double> values = {1.5, 1.0000001, 999999.5, 1000000.5, 123456.125, 1234567.25, 0.5, 0.999, 600.0,
                                  1e5, 598.7388,
                                  601.9139299999999, 600.5531599999999, 17592186.044416, 1759218.6044417, 19.90625,
                                  // about 2^44 / 10^9, where the nine-decimal product stops serving
                                  17592.186044415, 17592.186044416, 17592.186044417, 17592.18604441, 17592.1860445,
                                  // within 10^-9 of a whole number, and nine decimals
                                  5.0000000001, 5.000000001, 9.999999999, 1.000000001, 99999.9999999, 12.123456789};
    for (std::uint64_t m = 64; m < 200000; m += 7) values.push_back(static_cast<double>(m) / 64);
    std::mt19937_64 random(29);
    for (int k = 0; k < 200000; ++k) {
        const std::uint64_t scale = std::uint64_t{1} << (1 + random() % 20);
        const double decimal_scale = std::pow(10.0, static_cast<double>(1 + random() % 9));
        values.push_back(static_cast<double>(random() % 4000000000000) / decimal_scale);
        values.push_back(static_cast<double>(random() % 2000000000) / decimal_scale);
        values.push_back(static_cast<double>(random() % 100000000) / static_cast<double>(scale));
        const std::uint64_t bits = (std::uint64_t{1023 + random() % 22} << 52) | (random() >> 12);
        double any;
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
    }
    for (const double value : values) {
        for (const double signed_value : {value, -value}) {
            char expected[40];
            const std::to_chars_result end =
                std::to_chars(expected, expected + sizeof expected, signed_value, std::chars_format::general);
            std::string text;
            append_shortest(text, signed_value);
            ASSERT_EQ(text, std::string_view(expected, static_cast<std::size_t>(end.ptr - expected)));
        }
    }
}

// The texts made for values share one scratch string: the four wheels'
// texts, made one after the other in a list, are each their own.
TEST(JsonWriter, TextsMadeForValuesAreEachTheirOwn) {
    FileFacts f = race_facts();
    SetupFacts& setup = *report_of(f).setup;
    setup.wheel_table[1] = {1, 2, 3, 4};
    const std::string json = json_of(f);
    for (std::size_t wheel = 0; wheel < 4; ++wheel) {
        EXPECT_HAS(json, "],\"text\":\"" + wheel_text(setup, wheel) + (wheel < 3 ? "\"},{\"wheel\":" : "\"}],"));
    }
    EXPECT_HAS(json, R"("arb_front":{"index":5,"value":3000,"text":"03000"},"arb_rear":{"index":3,"value":150,"text":"0150"})");
}

// A wheel's setup text, written digit by digit, as printf wrote it: every
// stored byte in each of its places.
TEST(ReportTexts, WheelTextForEveryStoredByte) {
    for (std::size_t row = 0; row < 7; ++row) {
        for (unsigned value = 0; value < 256; ++value) {
            SetupFacts setup;
            for (auto& wheels : setup.wheel_table) wheels = {7, 12, 8, 4};
            setup.wheel_table[row][2] = static_cast<std::uint8_t>(value);
            const auto at = [&](std::size_t r) { return static_cast<int>(setup.wheel_table[r][2]); };
            char expected[64];
            std::snprintf(expected, sizeof expected, "%02d/%d/%d/%02d/%02d/%04d/%.1f", at(0), at(1), at(2), at(3),
                          at(4), at(5) * 10, at(6) * 0.5);
            ASSERT_EQ(wheel_text(setup, 2), expected) << "row " << row << ", value " << value;
        }
    }
}

TEST(JsonWriter, EarlyEndsHoldWhatTheReportShowedBeforeThem) {
    FileFacts not_started = race_facts();
    report_of(not_started).end = ReportEnd::session_not_started;
    report_of(not_started).session.session_started = false;
    report_of(not_started).car.reset();
    report_of(not_started).controller.reset();
    report_of(not_started).setup.reset();
    FileFacts no_car = not_started;
    report_of(no_car).end = ReportEnd::player_car_not_found;
    report_of(no_car).session.session_started = true;
    FileFacts no_setup = race_facts();
    report_of(no_setup).end = ReportEnd::no_setup_stored;
    report_of(no_setup).setup.reset();
    report_of(no_setup).session.track_index = 16;
    car_of(no_setup).car_id = 63;

    const std::string not_started_json = json_of(not_started);
    EXPECT_HAS(not_started_json, R"("report_end":{"after":"session_summary","reason":"session_not_started",)"
                                 R"("text":"Session has not been started yet"})");
    EXPECT_HAS(not_started_json, R"("started":false,)");
    EXPECT_HAS(not_started_json, R"("weather":{"custom":true,"rain_percent":30},"car":null,)"
                                 R"("controller":null,"setup":null,"field":null,"image_digest":)");
    const std::string no_car_json = json_of(no_car);
    EXPECT_HAS(no_car_json, R"("report_end":{"after":"session_summary","reason":"player_car_not_found",)"
                            R"("text":"Player's car not found"})");
    EXPECT_HAS(no_car_json, R"("car":null,)");
    const std::string no_setup_json = json_of(no_setup);
    EXPECT_HAS(no_setup_json, R"("report_end":{"after":"setup_heading","reason":"no_setup_stored",)"
                              R"("text":"No setup stored for car id 63 at track 16"})");
    EXPECT_HAS(no_setup_json, R"("sh_percent":35,"max_lock_raw":100,"max_lock":35,"rwcs_percent":15},"setup":null,)");
    EXPECT_EQ(record_status(no_setup), "reported");

    expect_schema_valid(not_started_json + no_car_json + no_setup_json);
}

TEST(JsonWriter, ImageDigestAsHexHighHalfFirst) {
    const struct {
        std::optional<ImageDigest> digest;
        std::string json;
    } cases[] = {
        {ImageDigest{0xF0, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA5, 0x5A},
         R"("image_digest":"f00f)" + std::string(24, '0') + R"(a55a"})"},
        {ImageDigest{}, R"("image_digest":")" + std::string(32, '0') + R"("})"},
        {std::nullopt, R"("image_digest":null})"},
    };
    std::string all;
    for (const auto& c : cases) {
        FileFacts f = race_facts();
        f.image_digest = c.digest;
        const std::string json = json_of(f);
        ASSERT_GT(json.size(), c.json.size());
        EXPECT_EQ(json.substr(json.size() - c.json.size() - 1), c.json + "\n");
        all += json;
    }
    expect_schema_valid(all);
}

#if !defined(_WIN32)
// Runs tests/tools/check_schema_fields.py on `schema` (the schema's text)
// and the description's list of fields.
testing::ToolRun check_schema_against_fields(const std::string& schema) {
    StringSink fields;
    write_field_list_json(fields);
    testing::ScratchDir dir;
    testing::write_text_file(dir.file("schema.json"), schema);
    testing::write_text_file(dir.file("fields.json"), fields.text());
    return testing::run_python_tool("check_schema_fields.py", {dir.file("schema.json"), dir.file("fields.json")});
}

std::string schema_text() {
    std::FILE* in = std::fopen(testing::schema_path().c_str(), "rb");
    EXPECT_NE(in, nullptr) << testing::schema_path();
    std::string text;
    if (in == nullptr) return text;
    for (int c; (c = std::fgetc(in)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(in);
    return text;
}

TEST(JsonSchema, HasTheKeysAndTypesOfTheDescription) {
    const testing::ToolRun run = check_schema_against_fields(schema_text());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_GE(std::stoul(run.out.empty() ? "0" : run.out), 150u) << "values compared";
}

TEST(JsonSchema, DisagreementsWithTheDescriptionAreFound) {
    // The check must fail on each: it proves the test above can fail.
    const struct {
        const char* what;
        std::string from, to;
    } breaks[] = {
        {"a key of version 1", R"("pit_stops": {"description")", R"("stop_count": {"description")"},
        {"a key left out", R"("image_digest": {)", R"("image_digest_x": {)"},
        {"a type", R"(50 + balance / 8.", "type": "number"})", R"(50 + balance / 8.", "type": "integer"})"},
        {"null allowed", R"("rain_percent": {"description": "The probability of rain in percent; null with )"
                         R"(realistic weather.", "type": ["integer", "null"])",
         R"("rain_percent": {"description": "The probability of rain in percent; null with )"
         R"(realistic weather.", "type": "integer")"},
        {"the version", R"("$id": "urn:uuid:3b3e256a-26a9-4fb1-928b-b362b7993b8a")",
         R"("$id": "urn:uuid:00000000-0000-4000-8000-000000000000")"},
    };
    for (const auto& b : breaks) {
        SCOPED_TRACE(b.what);
        std::string bad = schema_text();
        const std::size_t at = bad.find(b.from);
        ASSERT_NE(at, std::string::npos);
        bad.replace(at, b.from.size(), b.to);
        const testing::ToolRun run = check_schema_against_fields(bad);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err, "");
    }
}
#endif

TEST(JsonSchema, RejectsRecordsThatBreakIt) {
    // The validator must fail on each: it proves the checks above can fail.
    const std::string good = json_of(race_facts());
    const struct {
        const char* what;
        std::string from, to;
    } breaks[] = {
        {"unknown key", R"("kind":"saved game")", R"("kind":"saved game","extra":1)"},
        {"time as a string", R"("ms":84509)", R"("ms":"84509")"},
        {"unknown status", R"("status":"reported")", R"("status":"fine")"},
        {"message on a reported file", R"("warnings":[])", R"("warnings":[],"message":"x")"},
        {"seven aids", R"({"key":"F8")", R"({"x":"F8")"},
        {"a digest of 31 digits", R"("0123456789abcdeffedcba9876543210")", R"("0123456789abcdeffedcba987654321")"},
        {"a version 1 key", R"("rain_percent":30)", R"("rain_probability_percent":30)"},
    };
    for (const auto& b : breaks) {
        SCOPED_TRACE(b.what);
        std::string bad = good;
        const std::size_t at = bad.find(b.from);
        ASSERT_NE(at, std::string::npos);
        bad.replace(at, b.from.size(), b.to);
        testing::ScratchDir dir;
        testing::write_text_file(dir.file("bad.jsonl"), bad);
#if !defined(_WIN32)
        const testing::ToolRun run =
            testing::run_python_tool("validate_json.py", {testing::schema_path(), dir.file("bad.jsonl")});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err, "");
#endif
    }
}

}  // namespace
}  // namespace pitwise
