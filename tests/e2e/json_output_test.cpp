// `pitwise --json` end to end: one record per file of every status, early
// end and warning, a mixed run and its exit status, the choice between --json
// and --csv, file names that are not UTF-8, the image digest, and a property
// over builder-made files: every name and time text of a record is the one
// the text report of the same file shows. Every line the tool writes is
// validated against doc/pitwise.schema.json.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/e2e_support.hpp"
#include "e2e/machine_output_support.hpp"

namespace pitwise::testing {
namespace {

#define EXPECT_HAS(text, fragment) EXPECT_NE((text).find(fragment), std::string::npos) << (text)

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
        lines.push_back(text.substr(from, at - from));
    }
    EXPECT_EQ(from, text.size()) << "the output ends inside a line";
    return lines;
}

std::string record_start(const std::string& name, const MachineOutputCase& c) {
    return "{\"file\":\"" + name + "\",\"status\":\"" + c.status + "\",\"warnings\":[" +
           (c.checksum_warning ? "\"checksum error\"" : "") + "]";
}

TEST(JsonOutput, OneRecordForEachKindOfFile) {
    std::string all;
    for (const MachineOutputCase& c : machine_output_cases()) {
        SCOPED_TRACE(c.what);
        const ToolRun run = run_case(c, "--json");
        EXPECT_EQ(run.status, c.status == "reported" ? 0 : 2);
        EXPECT_EQ(run.err, "");
        ASSERT_EQ(lines_of(run.out).size(), 1u) << run.out;  // no banner, nothing else
        EXPECT_EQ(run.out.rfind(record_start("f.gp3", c), 0), 0u) << run.out;
        if (c.message_start.empty()) {
            EXPECT_EQ(run.out.find("\"message\""), std::string::npos) << run.out;
        } else {
            EXPECT_HAS(run.out, "\"message\":\"" + c.message_start);
        }
        const bool has_report = c.status == "reported" || c.status == "stopped";
        if (!has_report) {
            EXPECT_EQ(run.out.find("\"report_end\""), std::string::npos) << run.out;
        } else if (c.report_end.empty()) {
            EXPECT_HAS(run.out, "\"report_end\":null,");
        } else {
            EXPECT_HAS(run.out, "\"reason\":\"" + c.report_end + "\"");
        }
        if (c.status == "stopped") {
            EXPECT_HAS(run.out, ",\"controller\":null,\"setup\":null,\"field\":");
        }
        all += run.out;
    }
    expect_schema_valid(all);
}

TEST(JsonOutput, ForcedReleaseIsMarked) {
    const Bytes hotlap = make_file(kKindHotlap, realistic_hotlap(Release::v113).bytes());
    const ToolRun detected = run_on_file(hotlap, {"--json"});
    const ToolRun forced = run_on_file(hotlap, {"--json", "-z110"});
    EXPECT_HAS(detected.out, R"("release":{"hundredths":113,"text":"1.13","forced":false})");
    EXPECT_HAS(forced.out, R"("release":{"hundredths":110,"text":"1.10","forced":true})");
    expect_schema_valid(detected.out + forced.out);
}

TEST(JsonOutput, MixedRunHasOneRecordPerFileInOrder) {
    std::vector<MachineOutputCase> cases;
    for (MachineOutputCase& c : machine_output_cases()) {
        if (c.options.empty()) cases.push_back(std::move(c));  // options act on every file of a run
    }
    std::vector<std::string> names;
    const ToolRun run = run_cases_in_one_run(cases, "--json", &names);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), cases.size()) << run.out;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(lines[i].rfind(record_start(names[i], cases[i]), 0), 0u) << lines[i];
    }
    expect_schema_valid(run.out);

    // Good files alone: exit status 0.
    const std::vector<MachineOutputCase> good(cases.begin(), cases.begin() + 2);
    const ToolRun good_run = run_cases_in_one_run(good, "--json");
    EXPECT_EQ(good_run.status, 0);
    EXPECT_EQ(lines_of(good_run.out).size(), 2u);
}

TEST(JsonOutput, LastOfJsonAndCsvCounts) {
    const Bytes hotlap = make_file(kKindHotlap, realistic_hotlap(Release::v113).bytes());
    const ToolRun json = run_on_file(hotlap, {"--csv", "--json"});
    EXPECT_EQ(json.out.rfind("{\"file\":\"f.gp3\",\"status\":\"reported\",", 0), 0u) << json.out;
    const ToolRun csv = run_on_file(hotlap, {"--json", "--csv"});
    EXPECT_EQ(csv.out.rfind("\xEF\xBB\xBF" "file,status,", 0), 0u) << csv.out;
    expect_schema_valid(json.out);
}

#if !defined(_WIN32)  // names of bytes that are not UTF-8 are a POSIX file system's
TEST(JsonOutput, FileNamesAsUtf8) {
    const Bytes bad = make_file_from_body(kKindHotlap, {1, 2, 3}, Trailer::correct, 0);
    const ToolRun run = run_on_files({{"M\xFCller.gp3", bad}, {"\xC3\xA9t\xC3\xA9 \"1\".gp3", bad}},
                                     {"--json", "M\xFCller.gp3", "\xC3\xA9t\xC3\xA9 \"1\".gp3"});
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0].rfind("{\"file\":\"M\xC3\xBCller.gp3\",\"status\":\"error\"", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("{\"file\":\"\xC3\xA9t\xC3\xA9 \\\"1\\\".gp3\",", 0), 0u) << lines[1];
    expect_schema_valid(run.out);
}
#endif

// Writes the files, runs the tool in text mode (texts as UTF-8) and in JSON
// mode over them, and has tests/tools/compare_text_json.py check that every
// name and time text of each record is in the text report of its file.
void expect_json_matches_text(const std::vector<NamedFile>& files, std::size_t least_lines_checked) {
    ScratchDir dir;
    std::vector<std::string> names;
    for (const NamedFile& f : files) {
        write_file(dir.file(f.name), f.bytes);
        names.push_back(f.name);
    }
    std::vector<std::string> text_arguments = {"--utf8"}, json_arguments = {"--json"};
    text_arguments.insert(text_arguments.end(), names.begin(), names.end());
    json_arguments.insert(json_arguments.end(), names.begin(), names.end());
    const ToolRun text = run_tool(PITWISE_BINARY, text_arguments, dir.path());
    const ToolRun json = run_tool(PITWISE_BINARY, json_arguments, dir.path());
    ASSERT_EQ(text.status, 0) << text.out;
    ASSERT_EQ(lines_of(json.out).size(), files.size());
    expect_schema_valid(json.out);
#if !defined(_WIN32)
    write_text_file(dir.file("report.txt"), text.out);
    write_text_file(dir.file("records.jsonl"), json.out);
    const ToolRun compare = run_python_tool("compare_text_json.py", {dir.file("report.txt"), dir.file("records.jsonl")});
    EXPECT_EQ(compare.status, 0) << compare.err;
    EXPECT_GE(std::stoul(compare.out.empty() ? "0" : compare.out), least_lines_checked);
#else
    (void)least_lines_checked;
#endif
}

TEST(JsonOutput, ExamplesMatchTheirTextReports) {
    std::vector<NamedFile> files;
    for (const char* name : {"hotlap-100.gp3", "hotlap-113.gp3", "qualifying-113.gp3", "race-100.gp3"}) {
        files.push_back({name, {}});
        std::FILE* in = std::fopen((std::string(PITWISE_EXAMPLES_DIR) + "/" + name).c_str(), "rb");
        ASSERT_NE(in, nullptr) << name;
        for (int c; (c = std::fgetc(in)) != EOF;) files.back().bytes.push_back(static_cast<std::uint8_t>(c));
        std::fclose(in);
    }
    expect_json_matches_text(files, 4 * 15);
}

// Builder-made hotlaps and saved games with random tracks, levels, frame
// rates, race types, sessions, weather, names and times.
TEST(JsonOutput, PropertyNamesAndTimesMatchTheTextReport) {
    std::vector<NamedFile> files;
    for (auto& [name, bytes] : random_report_files(20240611, 40)) files.push_back({name, std::move(bytes)});
    expect_json_matches_text(files, 40 * 5);
}

// The digest names the game image: the same for a file packed or not and
// whatever its name, another for another image; absent when the image was
// not read.
TEST(JsonOutput, ImageDigestNamesTheGameImage) {
    ImageBuilder other = realistic_hotlap(Release::v113);
    other.driver_name(7, "Other Driver");
    const Bytes image = realistic_hotlap(Release::v113).bytes();
    const ToolRun run = run_on_files({{"packed.gp3", make_file(kKindHotlap, image)},
                                      {"stored.gp3", make_file(kKindHotlap, image, false)},
                                      {"renamed copy.gp3", make_file(kKindHotlap, image, true, Trailer::wrong)},
                                      {"other.gp3", make_file(kKindHotlap, other.bytes())},
                                      {"empty.gp3", {}}},
                                     {"--json", "packed.gp3", "stored.gp3", "renamed copy.gp3", "other.gp3",
                                      "empty.gp3"});
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    std::vector<std::string> digests;
    for (const std::string& line : lines) {
        const std::size_t at = line.rfind(",\"image_digest\":");
        ASSERT_NE(at, std::string::npos) << line;
        digests.push_back(line.substr(at));
    }
    EXPECT_EQ(digests[0].size(), std::string(",\"image_digest\":\"\"}").size() + 32) << digests[0];
    EXPECT_EQ(digests[1], digests[0]);
    EXPECT_EQ(digests[2], digests[0]);
    EXPECT_NE(digests[3], digests[0]);
    EXPECT_EQ(digests[4], ",\"image_digest\":null}");
    expect_schema_valid(run.out);
}

}  // namespace
}  // namespace pitwise::testing
