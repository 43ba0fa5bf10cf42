// The web page's way into the reader: plain C functions over the wasm heap.
//
// The page copies a file's name (UTF-8) and bytes into memory it took with
// malloc, calls one of the pw_read functions, then takes the results of that
// file with pw_result / pw_result_size before the next call replaces
// them. Nothing here reads files itself: the page hands over bytes, the
// reader (include/pitwise/pitwise.hpp) turns them into facts, and the
// project's writers turn the facts into the tool's text, CSV and JSON.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <emscripten/emscripten.h>

#include "pitwise/pitwise.hpp"

namespace {

// The fields of one file's result, in the order pw_result numbers them.
enum ResultField : int {
    kText = 0,       // what the tool prints after the file's header line
    kStatus = 1,     // the status word of the JSON and CSV records
    kCsvRow = 2,     // the file's CSV row
    kJsonLine = 3,   // the file's JSON Lines record
    kCsvHeader = 4,  // the byte-order mark and the header row (the same for every file)
    kRefusal = 5,    // why a refused file was refused, as a word (RefusalKind); else empty
    kFieldCount = 6,
};

// The page words its own message for each kind of refusal.
std::string_view refusal_word(pitwise::RefusalKind kind) {
    switch (kind) {
        case pitwise::RefusalKind::cannot_open: return "cannot_open";
        case pitwise::RefusalKind::cannot_read: return "cannot_read";
        case pitwise::RefusalKind::too_large: return "too_large";
        case pitwise::RefusalKind::corrupt_packed_data: return "corrupt_packed_data";
        case pitwise::RefusalKind::not_gp3_data: return "not_gp3_data";
        case pitwise::RefusalKind::not_hotlap_or_saved_game: return "not_hotlap_or_saved_game";
        case pitwise::RefusalKind::truncated: return "truncated";
    }
    return "other";
}

std::string fields[kFieldCount];
pitwise::RunContext run;  // its buffers are kept from file to file, as in the tool's loop

std::string_view view_of(const char* bytes, std::size_t size) {
    return size == 0 ? std::string_view() : std::string_view(bytes, size);
}

void keep_results(const pitwise::FileFacts& facts, std::string_view name) {
    pitwise::StringSink text;
    // The game's ISO 8859-1 texts are converted here, so the page decodes one
    // encoding (UTF-8) for the whole text, file names in messages included.
    pitwise::write_text_report(facts, name, text, pitwise::TextOptions{true});
    if (facts.stopped()) {
        // The tool stops its run here; the page closes this file's text the
        // same way and goes on with the next file.
        pitwise::write_internal_error(text, 1);
    }
    fields[kText] = text.take();
    fields[kStatus] = std::string(pitwise::record_status(facts));

    pitwise::StringSink row;
    pitwise::write_csv_row(row, name, facts);
    fields[kCsvRow] = row.take();

    pitwise::StringSink line;
    pitwise::write_json_record(line, name, facts);
    fields[kJsonLine] = line.take();

    const pitwise::Refusal* refusal = facts.refusal();
    fields[kRefusal] = refusal ? std::string(refusal_word(refusal->kind)) : std::string();
}

}  // namespace

extern "C" {

// Judges a file from its first bytes (up to 32) and its size before the page
// reads the rest: 1 when that settles it (the file is ignored or refused, its
// results are ready), 0 when the whole file must be read with pw_read_file.
EMSCRIPTEN_KEEPALIVE int pw_read_head(const std::uint8_t* head, std::size_t head_size, double file_size,
                                      const char* name, std::size_t name_size) {
    const std::string_view file_name = view_of(name, name_size);
    const auto verdict =
        pitwise::verdict_before_body(pitwise::ByteView(head, head_size), static_cast<std::uint64_t>(file_size));
    if (!verdict) return 0;
    keep_results(*verdict, file_name);
    return 1;
}

// Reads a whole file. `forced_release` is 0 (detect), or as with -z (100, 113).
EMSCRIPTEN_KEEPALIVE void pw_read_file(const std::uint8_t* bytes, std::size_t size, const char* name,
                                       std::size_t name_size, int forced_release) {
    const std::string_view file_name = view_of(name, name_size);
    pitwise::ReadOptions options;
    options.forced_release = forced_release;
    keep_results(pitwise::read_facts(pitwise::ByteView(bytes, size), options, run), file_name);
}

// A file the browser could not read (it was moved, or its permissions
// changed): refused with the tool's message, `reason` saying why (UTF-8).
EMSCRIPTEN_KEEPALIVE void pw_read_failed(const char* name, std::size_t name_size, const char* reason,
                                         std::size_t reason_size) {
    const std::string_view file_name = view_of(name, name_size);
    pitwise::FileFacts facts;
    pitwise::Refusal refusal;
    refusal.kind = pitwise::RefusalKind::cannot_read;
    refusal.detail = std::string(view_of(reason, reason_size));
    facts.outcome = refusal;
    keep_results(facts, file_name);
}

// The bytes of one field of the last file's results (see ResultField), and their count.
EMSCRIPTEN_KEEPALIVE const char* pw_result(int field) {
    if (field < 0 || field >= kFieldCount) return nullptr;
    if (field == kCsvHeader && fields[kCsvHeader].empty()) {
        pitwise::StringSink header;
        pitwise::write_csv_header(header);
        fields[kCsvHeader] = header.take();
    }
    return fields[field].data();
}

EMSCRIPTEN_KEEPALIVE std::size_t pw_result_size(int field) {
    if (field < 0 || field >= kFieldCount) return 0;
    pw_result(field);
    return fields[field].size();
}

}  // extern "C"
