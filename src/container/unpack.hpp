// Decoder of the packed body of a GP3 data file.
//
// The stream is a run of groups: one flag byte, then up to eight items, bit 0
// of the flag describing the first item. A clear bit is a literal byte; a set
// bit a two-byte back-reference v (little-endian): distance = (v & 0x1FFF) + 1,
// length = (v >> 13) + 3, copied byte by byte from the output already written,
// so a distance below the length repeats what the copy has just produced.
// The stream has no header and no end marker; it ends with its input.
//
// Contract: never reads outside the input, never writes outside the output,
// and both passes return the same count for the same input.
#pragma once

#include <cstdint>

#include "container/checksum.hpp"

namespace pitwise {

// Returned by both passes when a back-reference reaches before the start of
// the output: the stream has no source bytes for it.
inline constexpr std::int32_t kUnpackCorrupt = -1;
// Returned by the sizing pass when the decoded size does not fit a signed
// 32-bit count.
inline constexpr std::int32_t kUnpackTooLarge = -2;

// Returned by unpack_body_summed when the output has no room for what the
// stream decodes to.
inline constexpr std::int32_t kUnpackNoRoom = -3;

// Sizing pass (output == nullptr): the number of bytes the stream decodes to.
// Decoding pass: writes the decoded bytes into output, which holds
// output_capacity bytes, and returns the number written. A capacity below the
// sizing pass's count gives kUnpackCorrupt without writing past the capacity.
// An input length of 0 or less gives 0. A back-reference whose second byte is
// missing (the input ends after its first byte) is dropped.
//
// When the stream decodes, the bytes of the output past the returned count
// are left as they were; when it fails, any byte below the capacity may have
// been written. The output matches, byte for byte, that of a decoder which
// copies every back-reference one byte at a time.
std::int32_t unpack_body(const std::uint8_t* input, std::int32_t input_length,
                         std::uint8_t* output, std::int32_t output_capacity);

// The decoding pass of unpack_body that also advances `sums` over every
// input byte, as checksum_update would. The sums cover the whole input
// whatever the result. Gives the decoded count, kUnpackCorrupt for a
// back-reference before the start of the output, or kUnpackNoRoom when
// output_capacity is too small (the sizing pass then tells how much is
// needed, or that the stream is corrupt or too large).
std::int32_t unpack_body_summed(const std::uint8_t* input, std::int32_t input_length, std::uint8_t* output,
                                std::int32_t output_capacity, Checksum& sums);

}  // namespace pitwise
