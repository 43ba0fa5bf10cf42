// Fuzz target of the whole path from a file's bytes to its text, through the
// public header.
//
// The input is a whole GP3 data file. It goes through read_facts and, written
// to an in-memory stream, through read_facts_from_stream: both texts (the
// report, and the internal-error lines when the report stopped there) must be
// equal, which shows that the two entries share every step after the file
// I/O. One RunContext is kept across inputs, as the tool keeps one across
// files, and a fresh context must give the same text, so that nothing left in
// the buffers by an earlier file shows through. verdict_before_body, when it
// gives a verdict from the header and the size alone, must give the one
// read_facts gives. Whatever the file holds, its JSON Lines record is one
// line of valid JSON in valid UTF-8, and its CSV row has the header's width.
//
// The release option: header bytes 5..31 are not interpreted by the format
// (only the checksum covers them), so the harness takes byte 5 to choose what
// "-z" would give: the low two bits 0 detect the release, 1 force 100,
// 2 force 113, 3 force the signed 32-bit value in bytes 6..9.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/text_encoding.hpp"
#include "fuzz_check.hpp"
#include "pitwise/pitwise.hpp"
#include "support/record_check.hpp"
#include "report/csv_writer.hpp"
#include "report/json_writer.hpp"

namespace {

using pitwise::fuzz::require;

constexpr std::size_t kVersionSelectorAt = 5;
constexpr std::size_t kForcedValueAt = 6;
constexpr unsigned kSelectorMask = 3;
enum Selector : unsigned { kDetect = 0, kForce100 = 1, kForce113 = 2, kForceValue = 3 };
constexpr std::size_t kHeaderSize = 32;
constexpr const char* kName = "fuzz.gp3";

std::int32_t forced_release_for(pitwise::ByteView file) {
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

// What the tool prints for the file after its header line.
std::string text_of(const pitwise::FileFacts& facts) {
    pitwise::StringSink sink;
    pitwise::write_text_report(facts, sink, {});
    if (facts.status == pitwise::FileStatus::reported && facts.end == pitwise::ReportEnd::controller_log_past_image) {
        pitwise::write_internal_error(sink, 1);
    }
    require(!sink.failed(), "a string sink never fails");
    return sink.take();
}

pitwise::FileFacts read_from_stream(const std::uint8_t* data, std::size_t size, const pitwise::ReadOptions& options,
                                    pitwise::RunContext& context) {
    // A buffer of its own: fmemopen takes a writable one, and never one of no bytes.
    std::vector<std::uint8_t> buffer(data, data + size);
    buffer.reserve(1);
    std::FILE* stream = fmemopen(buffer.data(), size, "r");
    require(stream != nullptr, "an in-memory stream opens");
    pitwise::FileFacts facts = pitwise::read_facts_from_stream(stream, kName, options, context);
    std::fclose(stream);
    return facts;
}

bool same_verdict(const pitwise::FileFacts& a, const pitwise::FileFacts& b) {
    return a.status == b.status && a.refusal == b.refusal && a.checksum_mismatch == b.checksum_mismatch;
}

void check_records(const pitwise::FileFacts& facts) {
    pitwise::StringSink json;
    pitwise::write_json_record(json, kName, facts);
    const std::string_view line = json.text();
    require(!line.empty() && line.back() == '\n', "a JSON record ends its line");
    require(line.find('\n') == line.size() - 1 && line.find('\r') == std::string_view::npos,
            "a JSON record is one line");
    require(pitwise::is_valid_utf8(line), "a JSON record is UTF-8");
    require(pitwise::testing::JsonShape::is_one_value(line.substr(0, line.size() - 1)), "a JSON record is valid JSON");

    pitwise::StringSink header;
    pitwise::write_csv_header(header);
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const std::string_view header_row = std::string_view(header.text()).substr(kByteOrderMark.size());
    pitwise::StringSink row;
    pitwise::write_csv_row(row, kName, facts);
    require(pitwise::is_valid_utf8(row.text()), "a CSV row is UTF-8");
    const std::size_t width = pitwise::testing::csv_fields(row.text());
    require(width != 0 && width == pitwise::testing::csv_fields(header_row), "a CSV row has the header's width");
}

// Kept from input to input, as the tool keeps its context from file to file.
pitwise::RunContext g_context;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const pitwise::ByteView file(data, size);
    const pitwise::ReadOptions options{forced_release_for(file)};

    const pitwise::FileFacts from_bytes = pitwise::read_facts(file, kName, options, g_context);
    const std::string text = text_of(from_bytes);
    const pitwise::FileFacts from_stream = read_from_stream(data, size, options, g_context);
    require(same_verdict(from_bytes, from_stream), "bytes and stream entries give the same verdict");
    require(text_of(from_stream) == text, "bytes and stream entries give the same text");

    pitwise::RunContext fresh;
    require(text_of(pitwise::read_facts(file, kName, options, fresh)) == text,
            "a fresh context gives the reused context's text");

    require((from_bytes.status == pitwise::FileStatus::refused) == !from_bytes.refusal.empty(),
            "a file has a refusal text exactly when it is refused");
    check_records(from_bytes);

    const pitwise::ByteView head(data, std::min(size, kHeaderSize));
    const std::optional<pitwise::FileFacts> early = pitwise::verdict_before_body(head, size, kName);
    if (early) {
        require(early->status != pitwise::FileStatus::reported, "a verdict before the body is no report");
        require(same_verdict(*early, from_bytes), "the verdict before the body is read_facts's");
        require(text_of(*early) == text, "the verdict before the body gives read_facts's text");
    }
    // More than the header changes nothing before the body.
    const std::optional<pitwise::FileFacts> early_whole = pitwise::verdict_before_body(file, size, kName);
    require(early.has_value() == early_whole.has_value() && (!early || same_verdict(*early, *early_whole)),
            "the verdict before the body reads the header alone");
    return 0;
}
