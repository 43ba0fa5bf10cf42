#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_support.hpp"

namespace pitwise::testing {
namespace {

const std::string kChecksumWarning = "Warning: checksum error\n";

std::string error_line(const std::string& text) { return "*** " + text + "\n"; }

Bytes first_bytes(Bytes bytes, std::size_t n) {
    bytes.resize(n);
    return bytes;
}

// The report the tool prints for `file` when it is alone on the line: the
// output after the banner and the file's header line.
std::string report_of(const Bytes& file) {
    const ToolRun run = run_on_file(file);
    const std::string head = kBanner + file_header("f.gp3");
    EXPECT_EQ(run.out.rfind(head, 0), 0u) << run.out;
    return run.out.substr(std::min(head.size(), run.out.size()));
}

// Every kind code in one run, in argument order: nine kinds give the report,
// seven the rejection text; a packed body gives the same report.
TEST(LoaderE2e, EachKindInOneRunInOrder) {
    const Bytes image = realistic_saved_game(Release::v113).bytes();
    const std::string report = report_of(make_file(kKindHotlap, image, false));
    ASSERT_EQ(report.rfind(" GP3 1.13  Saved game for ", 0), 0u) << report;
    ASSERT_EQ(report.find("***"), std::string::npos) << report;

    std::vector<NamedFile> files;
    std::vector<std::string> arguments;
    std::string expected = kBanner;
    for (int kind = 15; kind >= 0; --kind) {  // not in name order
        for (const bool packed : {false, true}) {
            const std::string name = "kind" + std::to_string(kind) + (packed ? "-packed" : "") + ".gp3";
            files.push_back({name, make_file(static_cast<std::uint8_t>(kind), image, packed)});
            arguments.push_back(name);
            const bool accepted = kind >= 5 && kind != 10 && kind != 13;
            expected += file_header(name) + (accepted ? report : error_line("not a gp3 hotlap or saved game"));
        }
    }
    const ToolRun run = run_on_files(files, arguments);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST(LoaderE2e, WrongTrailerWarnsThenReports) {
    const Bytes image = realistic_hotlap(Release::v100).bytes();
    const std::string report = report_of(make_file(kKindHotlap, image));
    ASSERT_EQ(report.rfind(" GP3 1.00  Hotlap for ", 0), 0u) << report;
    const ToolRun run = run_on_file(make_file(kKindHotlap, image, true, Trailer::wrong));
    EXPECT_EQ(run.out, kBanner + file_header("f.gp3") + kChecksumWarning + report);
    EXPECT_EQ(run.status, 0);
}

TEST(LoaderE2e, FilesTheToolCannotUse) {
    const Bytes header_only = make_file_from_body(kKindHotlap, {});  // 36 bytes
    // A packed body whose first item is a back-reference: nothing to copy from.
    constexpr std::uint8_t kFlagFirstItemBackReference = 0x01;
    constexpr std::uint8_t kDistance1Length3[] = {0x00, 0x00};
    const Bytes corrupt = {kFlagFirstItemBackReference, kDistance1Length3[0], kDistance1Length3[1]};
    constexpr std::uint8_t kFlagAllLiterals = 0x00;
    const std::string truncated_0 =
        error_line("truncated hotlap or saved game: 0 bytes of game data, at least 82361 needed");
    const struct {
        const char* name;
        Bytes file;
        std::string after_header;
    } cases[] = {
        {"empty file", {}, ""},
        {"32 bytes", first_bytes(header_only, 32), ""},
        {"34 bytes", first_bytes(header_only, 34), ""},
        {"36 bytes", header_only, truncated_0},
        {"36 bytes, wrong trailer", make_file_from_body(kKindHotlap, {}, Trailer::wrong),
         kChecksumWarning + truncated_0},
        {"wrong magic", make_file_from_body(kKindHotlap, {1, 2, 3}, Trailer::correct, 0x853DA1BF),
         error_line("not a gp3 data file")},
        {"corrupt back-reference", make_file_from_body(kKindHotlap | kPacked, corrupt),
         error_line("could not unpack file 'f.gp3': corrupt compressed data")},
        {"packed body of a single flag byte", make_file_from_body(kKindHotlap | kPacked, {kFlagAllLiterals}),
         error_line("truncated hotlap or saved game: 1 bytes of game data, at least 82361 needed")},
        {"hotlap too short for release detection",
         make_file(kKindHotlap, ImageBuilder(Release::v113, 100000).hotlap_flag(1).bytes()),
         error_line("truncated hotlap or saved game: 100000 bytes of game data, at least 276492 needed")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = run_on_file(c.file);
        EXPECT_EQ(run.out, kBanner + file_header("f.gp3") + c.after_header);
        EXPECT_EQ(run.status, 0);
    }
}

TEST(LoaderE2e, MissingFileThenWrongMagic) {
    const ToolRun run = run_on_files(
        {{"bad.gp3", make_file_from_body(kKindHotlap, {1, 2, 3}, Trailer::correct, 0)}}, {"missing.gp3", "bad.gp3"});
    EXPECT_EQ(run.out, kBanner + file_header("missing.gp3") +
                           error_line("could not open file 'missing.gp3': No such file or directory") +
                           file_header("bad.gp3") + error_line("not a gp3 data file"));
    EXPECT_EQ(run.status, 0);
}

// A stored body one byte over 64 MiB is refused from the file's size alone;
// the file is sparse, so nothing of it needs to be written or read.
TEST(LoaderE2e, StoredBodyOver64MiBIsTooLarge) {
    ScratchDir dir;
    const std::string path = dir.file("big.gp3");
    write_file(path, make_file_from_body(kKindHotlap, {}));
    constexpr std::uintmax_t kBody = 64u * 1024 * 1024 + 1;
    std::filesystem::resize_file(path, 32 + kBody + 4);
    const ToolRun run = run_tool(PITWISE_BINARY, {"big.gp3"}, dir.path());
    EXPECT_EQ(run.out, kBanner + file_header("big.gp3") + error_line("could not read file 'big.gp3': file too large"));
    EXPECT_EQ(run.status, 0);
}

// Files of 2 GiB, 3 GiB and 4 GiB plus a hotlap's length, each a whole
// hotlap made large with a hole: refused from their size as too large, not
// failed to read (a size past 31 bits) nor read as the hotlap (a size taken
// modulo 4 GiB).
TEST(LoaderE2e, FilesOfSeveralGiBAreTooLarge) {
    const Bytes hotlap = make_file(kKindHotlap, realistic_hotlap(Release::v113).bytes());
    constexpr std::uintmax_t kGiB = std::uintmax_t{1} << 30;
    for (const std::uintmax_t size : {2 * kGiB, 3 * kGiB, 4 * kGiB + hotlap.size()}) {
        ScratchDir dir;
        const std::string path = dir.file("big.gp3");
        write_file(path, hotlap);
        std::filesystem::resize_file(path, size);
        ASSERT_EQ(std::filesystem::file_size(path), size);
        const ToolRun run = run_tool(PITWISE_BINARY, {"big.gp3"}, dir.path());
        EXPECT_EQ(run.out, kBanner + file_header("big.gp3") + error_line("could not read file 'big.gp3': file too large"))
            << size << " bytes";
        EXPECT_EQ(run.status, 0);
    }
}

}  // namespace
}  // namespace pitwise::testing
