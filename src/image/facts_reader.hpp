// From an image whose release is settled to the facts of its report: the
// decoding rules (the aid masks, max lock, power, weight and fuel, the
// anti-roll-bar tables) as pure functions of the image.
#pragma once

#include <cstdint>

#include "pitwise/facts.hpp"
#include "image/image_layout.hpp"

namespace pitwise {

// The facts of a report, from the session summary on, and where it ends;
// with `field`, a saved game's field too. The image holds at least both car
// arrays of its release.
ReportFacts read_report_facts(const ImageLayout& layout, bool field = true);

// (raw * 4096 + 5825) / 11650: raw * 2048 / 5825 rounded, halves up.
constexpr std::uint32_t max_lock_of(std::uint32_t raw) { return (raw * 4096 + 5825) / 11650; }

// An aid's state text from its two words' bits.
std::string_view aid_state_text(bool enabled, bool available);

// The anti-roll-bar values, by index 0..10; none past the table.
std::optional<std::int32_t> arb_front_value(std::uint32_t index);
std::optional<std::int32_t> arb_rear_value(std::uint32_t index);

}  // namespace pitwise
