// Why a file was refused, as a kind and its detail; the writers word it.
#pragma once

#include <cstdint>
#include <string>

namespace pitwise {

// Why a file was refused. The writers word it.
enum class RefusalKind {
    cannot_open,               // detail: the system's reason
    cannot_read,               // detail: the system's reason
    too_large,                 // the stored body or the unpacked image passes 64 MiB
    corrupt_packed_data,       // a back-reference before the start of the image
    not_gp3_data,              // the header's magic is not GP3's
    not_hotlap_or_saved_game,  // a GP3 file of another kind
    truncated,                 // length bytes of game data, needed at least
};

struct Refusal {
    RefusalKind kind = RefusalKind::cannot_read;
    std::string detail;        // cannot_open and cannot_read: the system's reason
    std::uint32_t length = 0;  // truncated
    std::uint32_t needed = 0;  // truncated
};

}  // namespace pitwise
