// Bounded little-endian reads over a byte buffer.
//
// Every access to file data goes through ByteView. A read that would leave
// the buffer returns 0 (and `fits` tells the caller beforehand), so no value
// taken from a file can make the tool read outside what it holds. Bounds are
// checked in the subtraction form, which cannot wrap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pitwise {

class ByteView {
public:
    constexpr ByteView() = default;
    constexpr ByteView(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    constexpr const std::uint8_t* data() const { return data_; }
    constexpr std::size_t size() const { return size_; }
    constexpr bool empty() const { return size_ == 0; }

    // True when `length` bytes starting at `offset` lie inside the view.
    constexpr bool fits(std::size_t offset, std::size_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }

    // A view of `length` bytes at `offset`, or an empty view when they do not fit.
    constexpr ByteView sub(std::size_t offset, std::size_t length) const {
        return fits(offset, length) ? ByteView(data_ + offset, length) : ByteView();
    }

    constexpr std::uint8_t u8(std::size_t offset) const {
        return fits(offset, 1) ? data_[offset] : 0;
    }
    constexpr std::uint16_t u16(std::size_t offset) const {
        if (!fits(offset, 2)) return 0;
        return static_cast<std::uint16_t>(data_[offset] | (data_[offset + 1] << 8));
    }
    constexpr std::uint32_t u32(std::size_t offset) const {
        if (!fits(offset, 4)) return 0;
        return static_cast<std::uint32_t>(data_[offset]) |
               static_cast<std::uint32_t>(data_[offset + 1]) << 8 |
               static_cast<std::uint32_t>(data_[offset + 2]) << 16 |
               static_cast<std::uint32_t>(data_[offset + 3]) << 24;
    }
    constexpr std::int32_t i32(std::size_t offset) const {
        return static_cast<std::int32_t>(u32(offset));
    }

    // A text slot of `width` bytes at `offset`: its bytes up to the first zero
    // byte, or the whole slot when it holds none. Empty when the slot does not fit.
    std::string_view text(std::size_t offset, std::size_t width) const {
        ByteView slot = sub(offset, width);
        if (slot.empty()) return std::string_view("");
        const char* chars = reinterpret_cast<const char*>(slot.data());
        std::size_t length = 0;
        while (length < slot.size() && slot.data()[length] != 0) ++length;
        return std::string_view(chars, length);
    }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace pitwise
