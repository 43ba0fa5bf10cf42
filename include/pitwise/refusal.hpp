// Why a file was refused, as a kind and its particulars; the writers word it.
#pragma once

#include <cstdint>
#include <string>

namespace pitwise {

// Why a file was refused. The writers word it.
enum class RefusalKind {
    cannot_open,               // error_number or reason: why the system could not open it
    cannot_read,               // error_number or reason: why the system could not read it
    too_large,                 // the stored body or the unpacked image passes 64 MiB
    corrupt_packed_data,       // a back-reference before the start of the image
    not_gp3_data,              // the header's magic is not GP3's
    not_hotlap_or_saved_game,  // a GP3 file of another kind
    truncated,                 // length bytes of game data, needed at least
};

struct Refusal {
    RefusalKind kind = RefusalKind::cannot_read;
    // cannot_open and cannot_read: the system's error number (errno), which
    // the writers word with the C library's text as the "C" locale has it;
    // 0 when the caller's system gives no number but `reason`.
    int error_number = 0;
    // cannot_open and cannot_read without an error number: why, in words
    // (a browser says why it could not read a file, with no number).
    std::string reason;
    std::uint32_t length = 0;  // truncated
    std::uint32_t needed = 0;  // truncated
};

}  // namespace pitwise
