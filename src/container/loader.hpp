// Reads one GP3 data file, checks it, unpacks its body and has it reported.
#pragma once

#include <cstdint>
#include <string>

#include "container/byte_view.hpp"

namespace pitwise {

// The largest stored body or unpacked image accepted (64 MiB).
inline constexpr std::int64_t kMaxImageLength = 64 * 1024 * 1024;

// Opens `path`, checks the header, reads the body and trailer, verifies the
// checksum (a mismatch only warns), unpacks the body, decides the release and
// prints the report. Returns 1 when the report ran, else 0. A failure leaves
// its one text in *error_text (when given); some failures leave none.
int load_data_file(const char* path, std::string* error_text);

// The same path from the bytes of a whole file, with no file I/O: what
// load_data_file does once it has read them. `path` only names the file in
// messages.
int load_data_bytes(const char* path, ByteView file_bytes, std::string* error_text);

}  // namespace pitwise
