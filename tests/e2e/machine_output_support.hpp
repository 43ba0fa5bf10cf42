// Checks of the tool's machine-readable output by real parsers: every JSON
// Lines text a test produces goes through the JSON Schema validator
// (tests/tools/validate_json.py, python3-jsonschema, Draft 2020-12, which also
// checks doc/pitwise.schema.json itself), every CSV table through Python's
// csv module (tests/tools/check_csv.py), and a run's CSV cells are compared
// with its JSON values (tests/tools/compare_csv_json.py). Also the files the
// checks run on: one of each kind, and random builder-made reports. Used by
// the unit tests of the writers and by the end-to-end tests.
//
// The checks run python3 on the build machine; a Windows build's tests, run
// under Wine, cannot start it and leave these checks to the Linux runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pitwise/fields.hpp"
#include "support/gp3_builder.hpp"
#include "support/record_check.hpp"
#include "support/run_tool.hpp"

namespace pitwise::testing {

// A file of the source tree, found from this header's own place in it
// (tests/e2e/).
inline std::string source_file(const std::string& relative) {
    const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    return (root / relative).string();
}

inline std::string schema_path() { return source_file("doc/pitwise.schema.json"); }

// Runs one of tests/tools/ with python3 and the given arguments.
inline ToolRun run_python_tool(const std::string& script, const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {source_file("tests/tools/" + script)};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return run_tool("/usr/bin/python3", all);
}

inline void write_text_file(const std::string& path, const std::string& text) {
    write_file(path, Bytes(text.begin(), text.end()));
}

// Every line of `json_lines` is one JSON value valid against the schema.
inline void expect_schema_valid(const std::string& json_lines) {
#if defined(_WIN32)
    (void)json_lines;
#else
    ASSERT_TRUE(std::filesystem::exists(schema_path())) << schema_path();
    ASSERT_FALSE(json_lines.empty()) << "no JSON to validate";
    ScratchDir dir;
    write_text_file(dir.file("records.jsonl"), json_lines);
    const ToolRun run = run_python_tool("validate_json.py", {schema_path(), dir.file("records.jsonl")});
    EXPECT_EQ(run.status, 0) << run.err << "\nin:\n" << json_lines;
#endif
}

// A cell that the CSV parser must read: `row` counts from 1 after the header.
struct CsvCell {
    int row;
    std::string column;
    std::string value;
};

// `csv` parses as a table of the header and `rows` rows of equal width, with
// the byte-order mark and CRLF record ends, and holds `cells`.
inline void expect_csv_table(const std::string& csv, std::size_t rows, const std::vector<CsvCell>& cells = {}) {
#if defined(_WIN32)
    (void)csv, (void)rows, (void)cells;
#else
    ScratchDir dir;
    write_text_file(dir.file("table.csv"), csv);
    std::vector<std::string> arguments = {dir.file("table.csv"), std::to_string(rows)};
    for (const CsvCell& cell : cells) {
        arguments.push_back(std::to_string(cell.row));
        arguments.push_back(cell.column);
        arguments.push_back(cell.value);
    }
    const ToolRun run = run_python_tool("check_csv.py", arguments);
    EXPECT_EQ(run.status, 0) << run.err << "\nin:\n" << csv;
#endif
}

// One file for the --json and --csv runs, with what its record must say.
// Each line of a JSON Lines text is one JSON value; a record per line, `records` of them.
inline void expect_json_lines(const std::string& json, std::size_t records) {
    std::size_t lines = 0;
    for (std::size_t at = 0; at < json.size(); ++lines) {
        const std::size_t end = json.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_TRUE(JsonShape::is_one_value(std::string_view(json).substr(at, end - at)));
        at = end + 1;
    }
    EXPECT_EQ(lines, records);
}

struct MachineOutputCase {
    const char* what;
    Bytes file;
    bool exists = true;                // false: the name is given but no file is written
    std::vector<std::string> options;  // before --json or --csv
    std::string status;                // "reported", "error", "ignored" or "stopped"
    std::string report_end;            // the reason, or empty for a whole report or no report
    bool checksum_warning = false;
    std::string message_start;         // how the message begins; empty for a reported file
};

// Every status, the checksum warning, each early end and a forced release,
// all from the builder's files.
inline std::vector<MachineOutputCase> machine_output_cases() {
    std::vector<MachineOutputCase> cases;
    const Bytes hotlap = make_file(kKindHotlap, realistic_hotlap(Release::v113).bytes());
    const Bytes race = make_file(kKindChampionship, realistic_saved_game(Release::v100).bytes());
    cases.push_back({"1.13 hotlap", hotlap, true, {}, "reported", "", false, ""});
    cases.push_back({"1.00 race", race, true, {}, "reported", "", false, ""});
    cases.push_back({"wrong trailer", make_file(kKindHotlap, realistic_hotlap(Release::v100).bytes(), true,
                                                Trailer::wrong),
                     true, {}, "reported", "", true, ""});
    cases.push_back({"forced release", hotlap, true, {"-z110"}, "reported", "", false, ""});
    cases.push_back({"wrong magic", make_file_from_body(kKindHotlap, {1, 2, 3}, Trailer::correct, 0), true, {},
                     "error", "", false, "not a gp3 data file"});
    cases.push_back({"missing file", {}, false, {}, "error", "", false, "could not open file 'f.gp3': "});
    cases.push_back({"truncated, wrong trailer", make_file_from_body(kKindHotlap, {}, Trailer::wrong), true, {},
                     "error", "", true, "truncated hotlap or saved game: 0 bytes of game data"});
    cases.push_back({"empty file", {}, true, {}, "ignored", "", false, "nothing to report"});
    Bytes header_only = make_file_from_body(kKindHotlap, {});
    header_only.resize(34);  // no room for the 4-byte trailer
    cases.push_back({"34 bytes", header_only, true, {}, "ignored", "", false, "nothing to report"});
    ImageBuilder not_started = realistic_saved_game(Release::v113);
    not_started.session_started(0);
    cases.push_back({"session not started", make_file(kKindQuickRace, not_started.bytes()), true, {}, "reported",
                     "session_not_started", false, ""});
    ImageBuilder no_car(Release::v100, kSavedGame100Length);
    no_car.session_started(1);
    cases.push_back({"player's car not found", make_file(kKindQuickRace, no_car.bytes()), true, {}, "reported",
                     "player_car_not_found", false, ""});
    ImageBuilder no_setup = realistic_saved_game(Release::v100);
    no_setup.track_index(16);  // the setup store holds tracks 0 to 15
    cases.push_back({"no setup stored", make_file(kKindChampionship, no_setup.bytes()), true, {}, "reported",
                     "no_setup_stored", false, ""});
    ImageBuilder short_log = realistic_saved_game(Release::v113);
    short_log.resize(kSavedGame113Length - 1);  // its 560 samples run past the image
    cases.push_back({"controller log past the image", make_file(kKindQuickRace, short_log.bytes()), true, {},
                     "stopped", "controller_log_past_image", false, "the controller log runs past"});
    cases.push_back({"1.00 race forced to 1.13", race, true, {"-z113"}, "stopped", "controller_log_past_image",
                     false, "the controller log runs past"});
    return cases;
}

// Text of `length` bytes from ISO 8859-1's printable characters: ASCII, with
// quotes, commas and backslashes, and the upper half.
inline std::string random_name(std::mt19937& random, std::size_t length) {
    std::uniform_int_distribution<int> pick(0, 1);
    std::uniform_int_distribution<int> ascii(0x20, 0x7E), upper(0xA0, 0xFF);
    std::string name;
    for (std::size_t i = 0; i < length; ++i) {
        name.push_back(static_cast<char>(pick(random) ? ascii(random) : upper(random)));
    }
    return name;
}

inline std::uint32_t random_time(std::mt19937& random) {
    switch (std::uniform_int_distribution<int>(0, 5)(random)) {
        case 0: return 0;
        case 1: return 0xF0000000u | std::uniform_int_distribution<std::uint32_t>(0, 0xFFFFFFF)(random);  // no time
        case 2: return 0x0FFFFFFFu;  // the largest time
        case 3: return std::uniform_int_distribution<std::uint32_t>(0, 0xFFFFFFF)(random);
        default: return std::uniform_int_distribution<std::uint32_t>(60000, 130000)(random);
    }
}

// Builder-made hotlaps and saved games named 0.gp3, 1.gp3, ... with random
// tracks, levels, frame rates, race types, sessions, weather, names and
// times: the same files for the same seed.
inline std::vector<std::pair<std::string, Bytes>> random_report_files(std::uint32_t seed, int count) {
    std::mt19937 random(seed);
    const auto in = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<std::pair<std::string, Bytes>> files;
    for (int i = 0; i < count; ++i) {
        const Release release = in(0, 1) ? Release::v100 : Release::v113;
        const bool hotlap = in(0, 1) == 1;
        ImageBuilder b = hotlap ? realistic_hotlap(release) : realistic_saved_game(release);
        b.track_index(in(-1, 17)).level(static_cast<std::uint16_t>(in(0, 6)));
        b.level_variant(static_cast<std::uint16_t>(in(0, 0xFFFF))).race_type(in(-1, 6));
        const std::uint32_t divisors[] = {0, 1, 3, 7, 8, 10, 256, 0x80000000u};
        b.frame_rate_divisor(divisors[in(0, 7)]);
        b.weather_custom(static_cast<std::uint8_t>(in(0, 1))).rain_probability(static_cast<std::uint8_t>(in(0, 100)));
        const int player = hotlap ? 7 : 3;  // the car id of the realistic player's car
        b.driver_name(player, random_name(random, static_cast<std::size_t>(in(0, 20))));
        for (int team = 0; team < 11; ++team) {
            b.team_name(team, random_name(random, static_cast<std::size_t>(in(1, 11))));
            b.engine_name(team, random_name(random, static_cast<std::size_t>(in(1, 11))));
        }
        const std::uint32_t split1 = random_time(random), split2 = random_time(random), lap = random_time(random);
        if (hotlap) {
            b.car(0, 6).lap_times_a(split1, split2, lap);
        } else {
            const std::uint8_t modes[] = {0x80, 0x80, 0x44, 0x00, 0x01};
            b.session_mode(modes[in(0, 4)]);
            b.car(0, 2).fastest_lap_times(split1, split2, lap);
            b.qualifying_time(player, random_time(random)).race_time(player, random_time(random));
        }
        if (in(0, 9) == 0) b.session_started(0);
        const std::uint8_t kind = hotlap ? kKindHotlap : kKindChampionship;
        std::string name = std::to_string(i);
        name += ".gp3";  // not "p" + ...: g++ 12 warns wrongly (-Wrestrict) on that
        files.emplace_back(name, make_file(kind, b.bytes()));
    }
    return files;
}

#if defined(PITWISE_BINARY)  // the end-to-end tests, which run the built tool

// Runs the tool with --json and with --csv over the same files and has
// tests/tools/compare_csv_json.py check that every cell is the JSON value
// its column names (pitwise/fields.hpp).
inline void expect_csv_matches_json(const std::vector<std::pair<std::string, Bytes>>& files,
                                    std::size_t least_cells_compared) {
    ScratchDir dir;
    std::vector<std::string> json_arguments = {"--json"}, csv_arguments = {"--csv"};
    for (const auto& [name, bytes] : files) {
        write_file(dir.file(name), bytes);
        json_arguments.push_back(name);
        csv_arguments.push_back(name);
    }
    const ToolRun json = run_tool(PITWISE_BINARY, json_arguments, dir.path());
    const ToolRun csv = run_tool(PITWISE_BINARY, csv_arguments, dir.path());
    ASSERT_EQ(json.status, csv.status);
    expect_schema_valid(json.out);
    expect_csv_table(csv.out, files.size());
#if defined(_WIN32)
    (void)least_cells_compared;
#else
    StringSink fields;
    write_field_list_json(fields);
    write_text_file(dir.file("fields.json"), fields.text());
    write_text_file(dir.file("records.jsonl"), json.out);
    write_text_file(dir.file("table.csv"), csv.out);
    const ToolRun compare = run_python_tool(
        "compare_csv_json.py", {dir.file("fields.json"), dir.file("records.jsonl"), dir.file("table.csv")});
    EXPECT_EQ(compare.status, 0) << compare.err;
    EXPECT_GE(std::stoul(compare.out.empty() ? "0" : compare.out), least_cells_compared);
#endif
}

// Runs the tool once over `cases`, named 0.gp3, 1.gp3, ... in order, with
// `mode` ("--json" or "--csv") and no other option.
inline ToolRun run_cases_in_one_run(const std::vector<MachineOutputCase>& cases, const std::string& mode,
                                    std::vector<std::string>* names = nullptr) {
    ScratchDir dir;
    std::vector<std::string> arguments = {mode};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string name = std::to_string(i) + ".gp3";
        if (cases[i].exists) write_file(dir.file(name), cases[i].file);
        arguments.push_back(name);
        if (names != nullptr) names->push_back(name);
    }
    return run_tool(PITWISE_BINARY, arguments, dir.path());
}

// Runs the tool over one case's file, named f.gp3.
inline ToolRun run_case(const MachineOutputCase& c, const std::string& mode) {
    ScratchDir dir;
    if (c.exists) write_file(dir.file("f.gp3"), c.file);
    std::vector<std::string> arguments = c.options;
    arguments.push_back(mode);
    arguments.push_back("f.gp3");
    return run_tool(PITWISE_BINARY, arguments, dir.path());
}

#endif

}  // namespace pitwise::testing
