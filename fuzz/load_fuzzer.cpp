// Fuzz target of the whole path from a file's bytes to its report.
//
// The input is a whole GP3 data file. It goes through load_data_bytes, and
// the same bytes, written to an in-memory file, through load_data_file: both
// must give the same result, the same error text and the same report, which
// shows that the two entries share every step after the file I/O. The report
// goes to an in-memory sink and is discarded after the comparison. The
// controller log's internal error, which ends the tool, comes back here as
// InternalErrorStop (this build turns the exit into a throw) and is part of
// what must match.
//
// The release option: header bytes 5..31 are not interpreted by the format
// (only the checksum covers them), so the harness takes byte 5 to choose what
// "-z" would give: the low two bits 0 detect the release, 1 force 100,
// 2 force 113, 3 force the signed 32-bit value in bytes 6..9.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/output.hpp"
#include "container/byte_view.hpp"
#include "container/loader.hpp"
#include "fuzz_check.hpp"
#include "image/version.hpp"

namespace {

using pitwise::fuzz::require;

constexpr std::size_t kVersionSelectorAt = 5;
constexpr std::size_t kForcedValueAt = 6;
constexpr unsigned kSelectorMask = 3;
enum Selector : unsigned { kDetect = 0, kForce100 = 1, kForce113 = 2, kForceValue = 3 };

pitwise::GameVersion forced_version_for(pitwise::ByteView file) {
    switch (file.u8(kVersionSelectorAt) & kSelectorMask) {
        case kForce100:
            return 100;
        case kForce113:
            return 113;
        case kForceValue:
            return file.i32(kForcedValueAt);
        default:
            return 0;
    }
}

// What one entry made of the file.
struct Outcome {
    int result = -1;
    std::string error_text;
    std::string report;
    int internal_error = 0;  // the code, when the run was ended by one

    bool operator==(const Outcome&) const = default;
};

template <typename Load>
Outcome run(Load load) {
    Outcome outcome;
    char* text = nullptr;
    std::size_t text_length = 0;
    std::FILE* sink = open_memstream(&text, &text_length);
    require(sink != nullptr, "the report sink opens");
    pitwise::set_report_stream(sink);
    try {
        outcome.result = load(&outcome.error_text);
    } catch (const pitwise::InternalErrorStop& stop) {
        outcome.internal_error = stop.code;
    }
    pitwise::set_report_stream(nullptr);
    std::fclose(sink);
    outcome.report.assign(text, text_length);
    std::free(text);
    return outcome;
}

int g_file = -1;          // the in-memory file that load_data_file reads
std::string g_file_path;  // its name under /proc/self/fd

void write_file(const std::uint8_t* data, std::size_t size) {
    require(ftruncate(g_file, 0) == 0, "the in-memory file is emptied");
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(g_file, data + done, size - done, static_cast<off_t>(done));
        require(n > 0, "the in-memory file takes the input");
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_file = memfd_create("pitwise-fuzz-input", 0);
    require(g_file >= 0, "an in-memory file can be made");
    g_file_path = "/proc/self/fd/" + std::to_string(g_file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const pitwise::ByteView file(data, size);
    pitwise::forced_version = forced_version_for(file);
    const char* path = g_file_path.c_str();

    const Outcome from_bytes =
        run([&](std::string* error_text) { return pitwise::load_data_bytes(path, file, error_text); });
    write_file(data, size);
    const Outcome from_file =
        run([&](std::string* error_text) { return pitwise::load_data_file(path, error_text); });

    require(from_bytes.result == 0 || from_bytes.result == 1 || from_bytes.internal_error != 0,
            "the loader returns 1 or 0");
    require(from_bytes.internal_error == 0 || from_bytes.internal_error == 1,
            "the only internal error is code 1");
    require(from_bytes.result != 1 || from_bytes.error_text.empty(), "a file that was reported has no error");
    require(from_bytes == from_file, "file and bytes entries agree");
    pitwise::forced_version = 0;
    return 0;
}
