// A program that embeds Pitwise's reader, built against an installed copy
// of it (its headers and libpitwise.a, nothing of the source tree):
// tests/install/check_consumer.sh builds it with CMake's find_package and
// with pkg-config.
//
//   pitwise_consumer <file> [<file> ...]
//   pitwise_consumer --version
//
// With --version, the version of the library it runs with, and status 1
// when that is not the version of the headers it was compiled with
// (PITWISE_VERSION_STRING, and its numbers in the other macros).
//
// For each file, in the order given, the text report that the tool prints
// after the file's header line, from the file's bytes read whole. One run
// context serves every file, as in the tool. Exit status: 0, or 1 when a
// file's report stops the run (internal error 1) or standard output fails,
// or 2 when a file cannot be read here.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pitwise/pitwise.hpp"
#include "pitwise/version.hpp"

namespace {

int print_version() {
    const std::string run_time(pitwise::version());
    std::printf("%s\n", run_time.c_str());
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%d.%02d", PITWISE_VERSION_MAJOR, PITWISE_VERSION_MINOR);
    if (PITWISE_VERSION_PATCH != 0) {
        std::snprintf(numbers + std::strlen(numbers), sizeof numbers - std::strlen(numbers), ".%d",
                      PITWISE_VERSION_PATCH);
    }
    if (run_time != PITWISE_VERSION_STRING || run_time != numbers) {
        std::fprintf(stderr, "pitwise_consumer: the library is %s, the headers %s (%s)\n", run_time.c_str(),
                     PITWISE_VERSION_STRING, numbers);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: pitwise_consumer <file> [<file> ...]\n", stderr);
        return 2;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return print_version();
    pitwise::RunContext context;
    pitwise::StreamSink out(stdout);
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "pitwise_consumer: cannot read %s\n", argv[i]);
            return 2;
        }
        const std::vector<std::uint8_t> bytes(chars.begin(), chars.end());
        const pitwise::FileFacts facts =
            pitwise::read_facts(pitwise::ByteView(bytes.data(), bytes.size()), pitwise::ReadOptions{}, context);
        pitwise::write_text_report(facts, argv[i], out, pitwise::TextOptions{});
        if (facts.stopped()) {
            // The tool ends its run here with its internal-error message.
            status = 1;
            break;
        }
    }
    out.flush();
    if (out.failed()) return 1;
    return status;
}
