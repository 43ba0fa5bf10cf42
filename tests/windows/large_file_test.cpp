// Files of 2 GiB and more on Windows. The tool tells a file's size before it
// reads it; a size read in 32 bits fails past 2 GiB (a read error instead of
// the verdict) and wraps at 4 GiB (a file of 4 GiB and 71,279 bytes would be
// read as one of 71,279 bytes). Each file here begins with a whole hotlap
// that the tool reports, and is then made large without writing the rest
// (the file is sparse where the file system allows, a hole elsewhere): it is
// to be refused as too large, as the Linux build refuses it.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "e2e/e2e_support.hpp"

namespace pitwise::testing {
namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

struct LargeFileCase {
    const char* what;
    std::uint64_t size;   // bytes past the hotlap's own length when `plus_hotlap`
    bool plus_hotlap;
};

void PrintTo(const LargeFileCase& c, std::ostream* out) { *out << c.what; }

const LargeFileCase kLargeFiles[] = {
    {"TwoGiB", 2 * kGiB, false},           // the first size past a signed 32-bit one
    {"ThreeGiB", 3 * kGiB, false},         // negative as a signed 32-bit size
    {"FourGiBAndTheHotlap", 4 * kGiB, true},  // the hotlap's own size, modulo 4 GiB
};

// Writes `bytes` to a new file at `path` and makes it `size` bytes long by
// one byte written at its end; false when the system refuses any step.
bool write_large_file(const std::wstring& path, const Bytes& bytes, std::uint64_t size) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // On NTFS a file that is not sparse would be filled with zeros up to the
    // last byte; file systems that keep no such flag make holes anyway.
    DWORD ignored = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    LARGE_INTEGER last;
    last.QuadPart = static_cast<LONGLONG>(size - 1);
    const char zero = 0;
    ok = ok && SetFilePointerEx(file, last, nullptr, FILE_BEGIN) && WriteFile(file, &zero, 1, &written, nullptr) &&
         written == 1;
    return CloseHandle(file) && ok;
}

class LargeFile : public ::testing::TestWithParam<LargeFileCase> {};

TEST_P(LargeFile, IsRefusedAsTooLarge) {
    const LargeFileCase& c = GetParam();
    const Bytes hotlap = make_file(kKindHotlap, realistic_hotlap(Release::v113).bytes());
    const std::uint64_t size = c.size + (c.plus_hotlap ? hotlap.size() : 0);
    ScratchDir dir;  // removed with the large file when the test ends
    const std::string name = std::string("large-") + c.what + ".gp3";

    // The hotlap alone is reported: it is what a size taken modulo 4 GiB reads.
    write_file(dir.file("hotlap.gp3"), hotlap);
    const ToolRun alone = run_tool(PITWISE_BINARY, {"hotlap.gp3"}, dir.path());
    ASSERT_EQ(alone.out.rfind(kBanner + file_header("hotlap.gp3") + " GP3 1.13  ", 0), 0u) << alone.out;
    ASSERT_EQ(alone.out.find("\n***", kBanner.size() + 1), std::string::npos) << alone.out;

    const std::filesystem::path path = std::filesystem::path(dir.path()) / name;
    ASSERT_TRUE(write_large_file(path.wstring(), hotlap, size)) << "error " << GetLastError();
    ASSERT_EQ(std::filesystem::file_size(path), size);
    const ToolRun run = run_tool(PITWISE_BINARY, {name}, dir.path());
    EXPECT_EQ(run.out, kBanner + file_header(name) + "*** could not read file '" + name + "': file too large\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, LargeFile, ::testing::ValuesIn(kLargeFiles),
                         [](const ::testing::TestParamInfo<LargeFileCase>& info) { return info.param.what; });

}  // namespace
}  // namespace pitwise::testing
