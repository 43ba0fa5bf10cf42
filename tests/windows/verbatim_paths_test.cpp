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

// The folder of such names, made by the build on the host (the Windows API
// itself would not make them without the verbatim form either):
// lig\AUX.gp3, lig\CON.gp3 and lig\week.\lap.gp3, copies of one example.
class VerbatimPaths : public ::testing::Test {
protected:
    ToolRun run(const std::vector<std::wstring>& arguments) const {
        return run_wide_command_line(wide_command_line(fs::absolute(PITWISE_BINARY).wstring(), arguments),
                                     fs::path(PITWISE_ODD_NAMES_DIR).wstring());
    }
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
