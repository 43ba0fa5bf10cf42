// The 32-byte header of a GP3 data file and the file kinds it names.
#pragma once

#include <array>
#include <cstdint>

namespace pitwise {

inline constexpr std::uint32_t kGp3Magic = 0x853DA1BE;  // bytes BE A1 3D 85 in file order
inline constexpr int kFileHeaderSize = 32;
inline constexpr int kTrailerSize = 4;                    // byte_sum, rotating_sum (u16 each)
inline constexpr std::uint8_t kPackedBodyBit = 0x80;      // bit 7 of kind_byte
inline constexpr std::uint8_t kKindMask = 0x0F;           // bits 0..3 of kind_byte

struct FileHeader {
    std::array<std::uint8_t, kFileHeaderSize> bytes{};

    std::uint32_t magic() const {
        return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
               static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    }
    std::uint8_t kind_byte() const { return bytes[4]; }
    int kind() const { return kind_byte() & kKindMask; }
    bool body_is_packed() const { return (kind_byte() & kPackedBodyBit) != 0; }
};

// Kinds 5..9, 11, 12, 14 and 15 hold a hotlap or a saved game. Kind 10
// (linked unlimited practice) does not, although kind 6 does.
constexpr bool is_accepted_kind(int kind) {
    switch (kind) {
        case 5: case 6: case 7: case 8: case 9: case 11: case 12: case 14: case 15:
            return true;
        default:
            return false;
    }
}

}  // namespace pitwise
