#include <array>
#include <cstdio>

#include "cli/output.hpp"
#include "image/game_image.hpp"
#include "image/setup_store.hpp"
#include "report/name_tables.hpp"
#include "report/report.hpp"

namespace pitwise {
namespace {

constexpr std::array<int, 11> kArbRearValues = {0, 50, 100, 150, 200, 300, 400, 550, 750, 1000, 1250};
constexpr std::array<int, 11> kArbFrontValues = {0,    500,  1000, 1500, 2000, 3000,
                                                 4000, 5500, 7500, 10000, 12500};

// An anti-roll-bar value in its field width, or question marks for an
// index past the table.
struct ArbText {
    char text[16];
};
ArbText arb_text(const std::array<int, 11>& values, std::uint32_t index, const char* format,
                 const char* unknown) {
    ArbText out{};
    if (index < values.size()) {
        std::snprintf(out.text, sizeof out.text, format, values[index]);
    } else {
        std::snprintf(out.text, sizeof out.text, "%s", unknown);
    }
    return out;
}

void print_pit_strategy(const SetupSlot& slot, const SetupRecord& record, const CarRecord& player) {
    const bool automatic = auto_pit(slot) != 0;
    const char* label = automatic ? "Automatic pit" : "Pit";
    const std::size_t count_offset =
        automatic ? setup_offsets::kAutoPitStopCount : setup_offsets::kPitStopCount;
    const std::size_t list_offset =
        automatic ? setup_offsets::kAutoPitStopPercent : setup_offsets::kPitStopPercent;
    const int count = record.bytes.u8(count_offset);
    const int done = static_cast<int>(pitstops_done(player));

    report_printf("  %sstop strategy: %d stops", label, count);
    if (count > 0) {
        // The record has room for four stops; a larger count shows those four and "...".
        report_printf(" (");
        const int shown = count < kStopRoom ? count : kStopRoom;
        for (int k = 0; k < shown; ++k) {
            report_printf("%s%d%%", k == 0 ? "" : ", ",
                          static_cast<int>(record.bytes.u8(list_offset + static_cast<std::size_t>(k))));
        }
        if (count > kStopRoom) report_printf(", ...");
        report_printf(")");
        report_printf("  (pitstops done: %d)", done);
    } else if (done > 0) {
        report_printf("  (pitstops done: %d)", done);
    }
    report_printf("\n");
}

}  // namespace

void print_setup_report(const LoadedFile& file, const CarRecord& player) {
    const GameImage image = file.image_view();
    const std::uint8_t id = car_id_byte(player);
    const std::optional<SetupInUse> setup = setup_in_use(image, id);
    if (!setup) {
        report_printf("  No setup stored for car id %d at track %d\n", static_cast<int>(car_id_of(id)),
                      static_cast<int>(track_index(image)));
        return;
    }
    const SetupRecord& record = setup->record;
    const ByteView r = record.bytes;
    const std::uint32_t balance = r.u8(setup_offsets::kRearFrontBalance);
    report_printf("  %d,%d  R%2.3f:%2.3fF  %d,%d,%d,%d,%d,%d  %s\n",
                  r.u8(setup_offsets::kLeadingPair), r.u8(setup_offsets::kLeadingPair + 1),
                  50 + balance * 0.125, 50 - balance * 0.125, r.u8(setup_offsets::kRowOfSix),
                  r.u8(setup_offsets::kRowOfSix + 1), r.u8(setup_offsets::kRowOfSix + 2),
                  r.u8(setup_offsets::kRowOfSix + 3), r.u8(setup_offsets::kRowOfSix + 4),
                  r.u8(setup_offsets::kRowOfSix + 5), lmh_name(r.u8(setup_offsets::kLmhSetting)));

    const ArbText front = arb_text(kArbFrontValues, r.u16(setup_offsets::kArbFrontIndex), "%05d", "?????");
    const ArbText rear = arb_text(kArbRearValues, r.u16(setup_offsets::kArbRearIndex), "%04d", "????");
    const std::uint8_t tyre_type = r.u8(setup_offsets::kTyreType);
    report_printf("  ARB: F %s R %s     Tyre type: %s", front.text, rear.text, tyre_name(tyre_type));
    if (tyre_compound(player) != tyre_type) {
        report_printf(" (current: %s)", tyre_name(tyre_compound(player)));
    }
    report_printf("\n");

    constexpr std::array<int, 4> kWheelOrder = {2, 3, 0, 1};
    for (const int wheel : kWheelOrder) {
        report_printf("  %02d/%d/%d/%02d/%02d/%04d/%03.1f%s", wheel_value(record, 0, wheel),
                      wheel_value(record, 1, wheel), wheel_value(record, 2, wheel),
                      wheel_value(record, 3, wheel), wheel_value(record, 4, wheel),
                      wheel_value(record, 5, wheel) * 10, wheel_value(record, 6, wheel) * 0.5,
                      wheel % 2 == 1 ? "\n" : "");
    }

    if (session_mode(image) != kSessionRace) return;
    print_pit_strategy(setup->slot, record, player);
}

}  // namespace pitwise
