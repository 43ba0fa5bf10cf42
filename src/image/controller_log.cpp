/*
 * Finds the run of controller samples for either kind of file and tests it against the image;
 * locate_controller_log runs first, and controller_log_fits must pass before a sample is read.
 */
#include "image/controller_log.hpp"

namespace pitwise {

ControllerLog locate_controller_log(const ImageLayout& layout) {
    ControllerLog log;
    if (!layout.is_hotlap) {
        log.first_sample = layout.offsets.saved_game_log;
        log.count = kSavedGameSampleCount;
        return log;
    }
    const std::uint32_t head = layout.offsets.hotlap_log;
    log.first_sample = hotlap_log_samples(layout.offsets);
    if (!layout.image.fits(head, 8)) {
        log.header_inside = false;
        return log;
    }
    const std::uint32_t log_begin = layout.image.u32(head);
    const std::uint32_t log_end = layout.image.u32(head + 4);
    // A partial last sample is dropped: 38 bytes give 5 samples.
    log.count = (log_end - log_begin) / kControllerSampleSize;
    return log;
}

bool controller_log_fits(const ImageLayout& layout, const ControllerLog& log) {
    // Summed in 64 bits: in 32, a huge count could wrap and seem to fit.
    const std::uint64_t end_of_samples =
        std::uint64_t{log.first_sample} + std::uint64_t{kControllerSampleSize} * log.count;
    return log.header_inside && end_of_samples <= layout.image.size();
}

}  // namespace pitwise
