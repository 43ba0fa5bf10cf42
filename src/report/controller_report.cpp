#include <array>

#include "cli/output.hpp"
#include "image/controller_log.hpp"
#include "image/game_image.hpp"
#include "report/name_tables.hpp"
#include "report/report.hpp"

namespace pitwise {
namespace {

// Bits of the enabled and available words, and of a log sample's aid_bits
// (0: the aid is not logged), for F1..F8.
constexpr std::array<std::uint16_t, 8> kAidMasks = {0x0001, 0x0002, 0x0004, 0x0008,
                                                    0x0100, 0x0200, 0x0010, 0x0020};
constexpr std::array<std::uint8_t, 8> kAidLogMasks = {0x80, 0x40, 0x20, 0x10, 0x00, 0x00, 0x01, 0x08};
constexpr std::uint16_t kSteeringHelpMask = 0x0020;
constexpr std::uint8_t kAssistSteeringHelp = 0x20;

constexpr std::array<const char*, 4> kControlNames = {"Clutch", "Brake", "Throttle", "Steering"};

const char* aid_state(bool enabled, bool available) {
    if (enabled) return available ? "on" : "on?";
    return available ? "off" : "---";
}

// True when some sample has the aid's bit clear; the scan stops at the first.
bool log_marks_aid(const LoadedFile& file, const ControllerLog& log, std::uint8_t log_mask) {
    if (log_mask == 0) return false;
    for (std::uint32_t k = 0; k < log.count; ++k) {
        if ((controller_sample(file, log, k).aid_bits & log_mask) == 0) return true;
    }
    return false;
}

// (raw * 4096 + 5825) / 11650: raw * 2048 / 5825 rounded, halves up.
std::uint32_t max_lock(std::uint32_t raw) { return (raw * 4096 + 5825) / 11650; }

}  // namespace

// The "lsz" percentage of control j (0 clutch, 1 brake, 2 throttle, 3 steering).
std::uint32_t lsz_percent_of(const CarRecord& car, int control) {
    switch (control) {
        case 0: return car.bytes.u8(car_offsets::kLszClutch);
        case 1: return car.bytes.u8(car_offsets::kLszBrake);
        case 2: return car.bytes.u8(car_offsets::kLszThrottle);
        case 3: return car.bytes.u8(car_offsets::kLszSteering);
        default: return 0;
    }
}

void print_controller_report(const LoadedFile& file, const CarRecord& player) {
    const GameImage image = file.image_view();
    std::uint32_t enabled_word = aids_enabled(image, file.is_hotlap ? 1 : 0);
    if (assist_flags(player) & kAssistSteeringHelp) enabled_word |= kSteeringHelpMask;
    const std::uint32_t available_word = aids_available(image);

    const ControllerLog log = locate_controller_log(file);
    check_controller_log_bounds(file, log);

    const std::uint8_t modes = controller_modes(player);
    for (int i = 0; i < 8; ++i) {
        const int control = i / 2;
        const bool enabled = (enabled_word & kAidMasks[i]) != 0;
        const bool available = (available_word & kAidMasks[i]) != 0;
        report_printf("  F%d %-14s: ", i + 1, aid_name(i));
        report_printf("%-4s", aid_state(enabled, available));
        report_printf("%s", log_marks_aid(file, log, kAidLogMasks[i]) ? "*" : " ");
        report_printf("   %-8s ", i % 2 == 0 ? kControlNames[control] : "");
        const bool analog_mode = (modes & (1u << control)) != 0;
        if (i % 2 == 0) {
            const bool analog_device = (modes & (0x10u << control)) != 0;
            report_printf("dev/mode: %-8s/ %-8s\n", analog_device ? "analog" : "digital",
                          analog_mode ? "analog" : "switched");
        } else if (analog_mode) {
            report_printf("%8s: %d%%\n", "lsz", static_cast<int>(lsz_percent_of(player, control)));
        } else {
            report_printf("\n");
        }
    }
    report_printf("     %-14s: %3d%%             max lock: %-2d      rwcs: %d%%\n", "SH percentage",
                  static_cast<int>(sh_percentage(player)),
                  static_cast<int>(max_lock(max_lock_raw(player))),
                  static_cast<int>(rwcs_percent(player)));
}

}  // namespace pitwise
