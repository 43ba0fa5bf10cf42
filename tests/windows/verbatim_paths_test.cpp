// Names that the Windows API would change on their way to the file system
// are read as the files they are: a folder whose name ends in "." (as zips
// made elsewhere hold them) and files named like devices (AUX.gp3,
// CON.gp3). The tool opens every path in its verbatim form ("\\?\").
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_tool.hpp"
#include "support/windows_command.hpp"

namespace pitwise::testing {
namespace {

namespace fs = std::filesystem;

// The verbatim form of an absolute path, which the test needs to make such names at all.
std::wstring verbatim(const fs::path& path) { return L"\\\\?\\" + fs::absolute(path).wstring(); }

class VerbatimPaths : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(dir_.path());
        const std::wstring example = (fs::path(PITWISE_EXAMPLES_DIR) / "hotlap-100.gp3").wstring();
        ASSERT_TRUE(CreateDirectoryW(verbatim(folder_ / L"lig").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((verbatim(folder_ / L"lig") + L"\\week.").c_str(), nullptr));
        ASSERT_TRUE(CopyFileW(example.c_str(), (verbatim(folder_ / L"lig") + L"\\week.\\lap.gp3").c_str(), TRUE));
        ASSERT_TRUE(CopyFileW(example.c_str(), (verbatim(folder_ / L"lig") + L"\\AUX.gp3").c_str(), TRUE));
        ASSERT_TRUE(CopyFileW(example.c_str(), (verbatim(folder_ / L"lig") + L"\\CON.gp3").c_str(), TRUE));
    }

    ToolRun run(const std::vector<std::wstring>& arguments) const {
        return run_wide_command_line(wide_command_line(fs::absolute(PITWISE_BINARY).wstring(), arguments),
                                     folder_.wstring());
    }

    ScratchDir dir_;
    fs::path folder_;
};

TEST_F(VerbatimPaths, TheWalkReadsEveryFile) {
    const ToolRun result = run({L"--board", L"--csv", L"-r", L"lig"});
    // All three are the same lap: one is ranked, the others are its copies; none is unreadable.
    EXPECT_NE(result.out.find("\r\nlig\\AUX.gp3,Spa-Francorchamps,1,"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\r\nlig\\CON.gp3,Spa-Francorchamps,,"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\r\nlig\\week.\\lap.gp3,Spa-Francorchamps,,"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("cannot_be_read"), std::string::npos) << result.out;
    EXPECT_EQ(result.status, 0);
}

TEST_F(VerbatimPaths, NamedFilesAreFilesNotDevices) {
    const ToolRun result = run({L"lig\\AUX.gp3", L"lig\\week.\\lap.gp3"});
    EXPECT_NE(result.out.find("\n*** lig\\AUX.gp3:\n GP3 1.00  Hotlap"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\n*** lig\\week.\\lap.gp3:\n GP3 1.00  Hotlap"), std::string::npos) << result.out;
    EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace pitwise::testing
