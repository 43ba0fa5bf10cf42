// A GP3 data file as a container: the 32-byte header, the stored body and
// the 4-byte checksum trailer. From a file's bytes to a verdict and, for an
// accepted file, its image (the body as stored, or unpacked). Never prints.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "pitwise/byte_view.hpp"
#include "pitwise/refusal.hpp"
#include "pitwise/run_context.hpp"

namespace pitwise {

// The largest stored body or unpacked image accepted (64 MiB).
inline constexpr std::int64_t kMaxImageLength = 64 * 1024 * 1024;

enum class ContainerVerdict {
    ignored,   // nothing to say: 32 bytes or fewer, no room for the trailer, or cut short while read
    refused,   // with its one text
    accepted,  // the image is there (and the checksum checked)
};

struct ContainerResult {
    ContainerVerdict verdict = ContainerVerdict::ignored;
    Refusal refusal;                 // a refused file's reason
    bool checksum_mismatch = false;  // set for a file whose body was read, accepted or not
    ByteView image;                  // an accepted file's image: in the context or in the file's bytes
};

// The verdict from the file's size and its first bytes (its header, when it
// has 32) alone: ignored or refused, or accepted when the body is to be read.
ContainerResult check_before_body(ByteView head, std::uint64_t file_size);

// The whole path from a file's bytes: header, body length, checksum and
// unpacking. An unpacked image goes into the context's image buffer; a stored
// one stays in `file_bytes`, which must outlive the result.
ContainerResult open_container(ByteView file_bytes, RunContext& context);

// Reads a file from an open stream into the context's file buffer, the way
// the tool reads a file: its size, the header, and only for an accepted
// header the body and trailer; then open_container. A read that fails gives
// a cannot_read refusal with the system's error number.
ContainerResult read_container(std::FILE* stream, RunContext& context);

}  // namespace pitwise
