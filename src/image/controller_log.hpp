// The controller log: 7-byte samples whose byte 1 holds one bit per logged
// driver aid. A hotlap keeps a counted run after two u32 header words
// (log_begin, log_end; the run is (log_end - log_begin) / 7 samples, the
// difference wrapping); a saved game a fixed run of 560 samples.
#pragma once

#include <cstdint>

#include "image/image_layout.hpp"

namespace pitwise {

struct ControllerSample {
    std::uint8_t aid_bits;
};

struct ControllerLog {
    std::uint32_t first_sample = 0;  // image offset of sample 0
    std::uint32_t count = 0;
    bool header_inside = true;       // hotlap header words lie inside the image
};

// Where the log lies under the layout's offset table. Reads the hotlap
// header words only when they lie inside the image; checks nothing else.
ControllerLog locate_controller_log(const ImageLayout& layout);

// True when the header words and every sample lie inside the image. A log
// that does not fit ends the report (an internal error of the tool).
bool controller_log_fits(const ImageLayout& layout, const ControllerLog& log);

inline ControllerSample controller_sample(const ImageLayout& layout, const ControllerLog& log, std::uint32_t k) {
    const std::uint64_t offset = log.first_sample + std::uint64_t{kControllerSampleSize} * k;
    return ControllerSample{layout.image.u8(static_cast<std::size_t>(offset + 1))};
}

}  // namespace pitwise
