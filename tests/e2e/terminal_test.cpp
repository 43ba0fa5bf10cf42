// The text report on a terminal: with a UTF-8 character type the game's
// ISO 8859-1 texts come as UTF-8, and on any terminal their control
// characters show as '?'; a pipe gets today's bytes whatever the locale.
// Each case runs the built tool with only the locale variables it names, its
// output on a fresh pseudo-terminal (with no output processing, so that the
// bytes arrive as written) or on a pipe, and compares every byte with the
// report the tool gives a pipe, its stored texts replaced by their expected
// form.
//
// POSIX only: the Windows console has its own tests (tests/windows).
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/e2e_support.hpp"
#include "support/attached_run.hpp"

namespace pitwise::testing {
namespace {

using Output = Attached;

// Runs the tool with `arguments` in `directory`, with the locale variables
// of the test's environment replaced by `locale`.
AttachedRun run_shown(const std::vector<std::string>& arguments, const std::string& directory,
                      const std::vector<std::string>& locale, Output where) {
    std::vector<std::string> environment = environment_without({"LC_", "LANG=", "LANGUAGE="});
    environment.insert(environment.end(), locale.begin(), locale.end());
    std::vector<std::string> argv{PITWISE_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_attached(argv, directory, environment, where, 60);
}

// A driver's name with a control character of every kind beside the
// characters that border them: ESC (a terminal command follows), US (the
// last C0), DEL after '~', the C1 range 0x80 to 0x9F (0x9B is a one-byte
// command introducer), and the letters NBSP and e-acute after it.
const std::string kRawDriver = "Ann\x1B[2J Ash\x7F\x80\x9F\xA0\xE9\x9B" "1m\x1F~";
const std::string kVisibleLatin1Driver = "Ann?[2J Ash???\xA0\xE9?1m?~";
const std::string kVisibleUtf8Driver = "Ann?[2J Ash???\xC2\xA0\xC3\xA9?1m?~";
const std::string kRawTrack = "N\xFCrburgring";
const std::string kUtf8Track = "N\xC3\xBCrburgring";

// `text` with its one `from` replaced by `to`; a marker when `from` is not there once.
std::string replace_once(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
        return "(not once in the report: " + from + ")";
    }
    return text.replace(at, from.size(), to);
}

class TerminalOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ImageBuilder hotlap = realistic_hotlap(Release::v113);
        hotlap.track_index(14).driver_name(7, kRawDriver);  // the player's car has id 7
        write_file(dir_.file("f.gp3"), make_file(kKindHotlap, hotlap.bytes()));
        // Today's bytes, the driver's name and the track name in them as stored.
        const ToolRun piped = run_tool(PITWISE_BINARY, {"f.gp3"}, dir_.path());
        ASSERT_EQ(piped.status, 0);
        ASSERT_NE(piped.out.find(" driven by " + kRawDriver + " ("), std::string::npos) << piped.out;
        ASSERT_NE(piped.out.find(" for " + kRawTrack + "\n"), std::string::npos) << piped.out;
        piped_ = piped.out;
    }

    ScratchDir dir_;
    std::string piped_;
};

struct TerminalCase {
    const char* what;
    std::vector<std::string> locale;   // the only locale variables the tool sees
    Output where;
    std::vector<std::string> options;  // before the file's name
    std::string driver;                // as the report is to show the stored driver's name
    std::string track;                 // and the stored track name
};

void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.what; }

const TerminalCase kTerminalCases[] = {
    {"Utf8TerminalGetsUtf8", {"LC_ALL=C.UTF-8"}, Output::terminal, {}, kVisibleUtf8Driver, kUtf8Track},
    {"Utf8FromLang", {"LANG=C.UTF-8"}, Output::terminal, {}, kVisibleUtf8Driver, kUtf8Track},
    {"Utf8FromCharacterTypeAlone", {"LC_CTYPE=C.UTF-8", "LC_NUMERIC=C"}, Output::terminal, {}, kVisibleUtf8Driver,
     kUtf8Track},
    // LC_ALL overrides LANG, and C is not UTF-8: the bytes stay ISO 8859-1.
    {"CLocaleOverLang", {"LC_ALL=C", "LANG=C.UTF-8"}, Output::terminal, {}, kVisibleLatin1Driver, kRawTrack},
    {"NoLocaleAtAll", {}, Output::terminal, {}, kVisibleLatin1Driver, kRawTrack},
    {"Utf8OptionOnACTerminal", {"LC_ALL=C"}, Output::terminal, {"--utf8"}, kVisibleUtf8Driver, kUtf8Track},
    // A pipe keeps every byte, controls included, whatever the locale.
    {"PipeUnderUtf8Locale", {"LC_ALL=C.UTF-8"}, Output::pipe, {}, kRawDriver, kRawTrack},
    {"PipeUnderCLocale", {"LC_ALL=C"}, Output::pipe, {}, kRawDriver, kRawTrack},
};

class StoredTextsOnATerminal : public TerminalOutput, public ::testing::WithParamInterface<TerminalCase> {};

TEST_P(StoredTextsOnATerminal, TakeTheTerminalsForm) {
    const TerminalCase& c = GetParam();
    std::vector<std::string> arguments = c.options;
    arguments.push_back("f.gp3");
    const AttachedRun shown = run_shown(arguments, dir_.path(), c.locale, c.where);
    ASSERT_EQ(shown.fault, "");
    // Everything but the stored texts is ASCII: the rest of the report is
    // the piped one, byte for byte, numbers included.
    const std::string expected =
        replace_once(replace_once(piped_, " driven by " + kRawDriver + " (", " driven by " + c.driver + " ("),
                     " for " + kRawTrack + "\n", " for " + c.track + "\n");
    EXPECT_EQ(shown.output, expected);
    EXPECT_EQ(shown.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Terminal, StoredTextsOnATerminal, ::testing::ValuesIn(kTerminalCases),
                         [](const ::testing::TestParamInfo<TerminalCase>& info) { return info.param.what; });

// The records are UTF-8, and the board's text form too, wherever they go: a
// UTF-8 terminal gets the bytes a pipe gets.
TEST_F(TerminalOutput, RecordsAndTheBoardAreTheSameOnATerminal) {
    const std::vector<std::vector<std::string>> forms = {{"--json"}, {"--csv"}, {"--board"}};
    for (const std::vector<std::string>& form : forms) {
        SCOPED_TRACE(form[0]);
        std::vector<std::string> arguments = form;
        arguments.push_back("f.gp3");
        const ToolRun piped = run_tool(PITWISE_BINARY, arguments, dir_.path());
        const AttachedRun shown = run_shown(arguments, dir_.path(), {"LC_ALL=C.UTF-8"}, Output::terminal);
        ASSERT_EQ(shown.fault, "");
        EXPECT_NE(piped.out.find("Ann"), std::string::npos) << piped.out;
        EXPECT_EQ(shown.output, piped.out);
        EXPECT_EQ(shown.status, piped.status);
    }
}

// ---- The progress line of a long run ------------------------------------------

// A run with a file that is a FIFO: it is opened without waiting for a
// writer and refused at once (only regular files are read), so the run is
// shorter than the progress line's delay and leaves nothing on standard
// error, whether that is a terminal or a pipe, with one job or four; the
// drawing of a long run is shown on a fake clock (progress_line_test.cpp).
// Standard output goes to a file.
struct ProgressCase {
    const char* what;
    Output where;
    std::vector<std::string> options;
};

void PrintTo(const ProgressCase& c, std::ostream* out) { *out << c.what; }

const ProgressCase kProgressCases[] = {
    {"OneFileAtATime", Output::terminal, {}},
    {"FourJobs", Output::terminal, {"-j4"}},
    {"Quiet", Output::terminal, {"--quiet"}},
    {"ErrorToAPipe", Output::pipe, {}},
};

class ProgressOnStandardError : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressOnStandardError, OnlyOnATerminalAndNeverInTheOutput) {
    const ProgressCase& c = GetParam();
    ScratchDir dir;
    const Bytes hotlap = make_file(kKindHotlap, realistic_hotlap(Release::v113).bytes());
    write_file(dir.file("a.gp3"), hotlap);
    write_file(dir.file("c.gp3"), hotlap);
    const std::string fifo = dir.file("b.gp3");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" >out.jsonl", PITWISE_BINARY, "--json"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.insert(argv.end(), {"a.gp3", "b.gp3", "c.gp3"});
    const AttachedRun shown = run_attached(argv, dir.path(), environment_without({}), c.where, 60);
    ASSERT_EQ(shown.fault, "");
    EXPECT_EQ(shown.status, 2);  // the FIFO's record is not reported

    // Standard output has the records alone, the FIFO's among them.
    std::ifstream records(dir.file("out.jsonl"), std::ios::binary);
    const std::string out((std::istreambuf_iterator<char>(records)), std::istreambuf_iterator<char>());
    const ToolRun plain = run_tool(PITWISE_BINARY, {"--json", "a.gp3"}, dir.path());
    const std::string a_record = plain.out;
    const std::string c_record = std::string(plain.out).replace(plain.out.find("a.gp3"), 5, "c.gp3");
    ASSERT_TRUE(out.starts_with(a_record)) << out;
    ASSERT_TRUE(out.ends_with(c_record)) << out;
    EXPECT_NE(out.find("{\"file\":\"b.gp3\",\"status\":\"error\""), std::string::npos) << out;

    EXPECT_NE(out.find("Illegal seek"), std::string::npos) << out;  // refused, never waited for
    EXPECT_EQ(shown.output, "");
}

INSTANTIATE_TEST_SUITE_P(Terminal, ProgressOnStandardError, ::testing::ValuesIn(kProgressCases),
                         [](const ::testing::TestParamInfo<ProgressCase>& info) { return info.param.what; });

}  // namespace
}  // namespace pitwise::testing

#endif  // !defined(_WIN32)
