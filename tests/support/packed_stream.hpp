// Writes packed bodies item by item, for streams no packer would make
// (corrupt references, half references, chosen group layouts). A flag byte
// starts every group of eight items; bit i is set when item i is a
// back-reference, whose two bytes hold distance - 1 in bits 0..12 and
// length - 3 in bits 13..15, low byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/gp3_builder.hpp"

namespace pitwise::testing {

class PackedStream {
public:
    PackedStream& literal(std::uint8_t b) {
        begin_item(false);
        bytes_.push_back(b);
        return *this;
    }
    PackedStream& literals(std::string_view text) {
        for (const char c : text) literal(static_cast<std::uint8_t>(c));
        return *this;
    }
    // distance 1..8192, length 3..10
    PackedStream& back_reference(unsigned distance, unsigned length) {
        begin_item(true);
        const unsigned v = ((length - 3) << 13) | (distance - 1);
        bytes_.push_back(static_cast<std::uint8_t>(v));
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
        return *this;
    }
    // Only the first byte of a back-reference: the stream ends inside it.
    PackedStream& half_back_reference(unsigned distance) {
        begin_item(true);
        bytes_.push_back(static_cast<std::uint8_t>(distance - 1));
        return *this;
    }
    // `n` zero bytes of output: one literal, then copies of the byte before.
    PackedStream& zeros(std::size_t n) {
        if (n == 0) return *this;
        literal(0);
        std::size_t left = n - 1;
        for (; left >= 10; left -= 10) back_reference(1, 10);
        if (left >= 3) return back_reference(1, static_cast<unsigned>(left));
        for (; left > 0; --left) literal(0);
        return *this;
    }
    bool at_group_start() const { return items_ == 8; }
    const Bytes& bytes() const { return bytes_; }
    // The first `length` bytes: a stream cut anywhere, such as after a flag
    // byte whose set bits announce back-references that never come.
    Bytes cut_to(std::size_t length) const {
        return Bytes(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(length));
    }

private:
    void begin_item(bool back_reference) {
        if (items_ == 8) {
            flag_at_ = bytes_.size();
            bytes_.push_back(0);
            items_ = 0;
        }
        if (back_reference) bytes_[flag_at_] = static_cast<std::uint8_t>(bytes_[flag_at_] | (1u << items_));
        ++items_;
    }

    Bytes bytes_;
    std::size_t flag_at_ = 0;
    int items_ = 8;
};

}  // namespace pitwise::testing
