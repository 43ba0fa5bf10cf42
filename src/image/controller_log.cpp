#include "image/controller_log.hpp"

#include "cli/output.hpp"

namespace pitwise {
namespace {

struct LogPlacement {
    std::uint32_t hotlap_head;      // log_begin, then log_end
    std::uint32_t saved_game_first; // first sample of a saved game
};
constexpr LogPlacement kPlacement100 = {276484, 324320};
constexpr LogPlacement kPlacement113 = {276836, 324848};

}  // namespace

ControllerLog locate_controller_log(const LoadedFile& file) {
    const LogPlacement& place = file.version == 100 ? kPlacement100 : kPlacement113;
    ControllerLog log;
    if (!file.is_hotlap) {
        log.first_sample = place.saved_game_first;
        log.count = kSavedGameSampleCount;
        return log;
    }
    const ByteView image = file.image_view();
    log.first_sample = place.hotlap_head + 8;
    if (!image.fits(place.hotlap_head, 8)) {
        log.header_inside = false;
        return log;
    }
    const std::uint32_t log_begin = image.u32(place.hotlap_head);
    const std::uint32_t log_end = image.u32(place.hotlap_head + 4);
    log.count = (log_end - log_begin) / kControllerSampleSize;
    return log;
}

void check_controller_log_bounds(const LoadedFile& file, const ControllerLog& log) {
    const std::uint64_t end_of_samples =
        std::uint64_t{log.first_sample} + std::uint64_t{kControllerSampleSize} * log.count;
    const std::uint64_t end_of_image =
        file.image_length > 0 ? static_cast<std::uint64_t>(file.image_length) : 0;
    if (!log.header_inside || end_of_samples > end_of_image) internal_error(1);
}

}  // namespace pitwise
