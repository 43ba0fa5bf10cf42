/*
 * Turns the system's texts about CPU limits into values and settles on a processor count. A quota
 * text becomes a rounded-up count that usable_processors can take as its cap, and a text that does
 * not parse gives no value instead of an error. The functions share no state. The path that
 * cgroup2_path returns is a view into the caller's text, so that text must outlive it.
 */
#include "cli/processor_count.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace pitwise {
namespace {

// A text of blanks alone returns early, because substr throws when its start is npos.
std::string_view trimmed(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t\n");
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t\n") + 1 - begin);
}

// The whole text must be digits: from_chars takes no sign for an unsigned type, stops at the first
// other character, which the check of `end` catches ("100x"), and reports an error for an empty
// text or a number past 64 bits.
std::optional<std::uint64_t> whole_number(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<unsigned> processors_of_quota(std::string_view quota_and_period) {
    const std::string_view text = trimmed(quota_and_period);
    const std::size_t blank = text.find_first_of(" \t\n");
    if (blank == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint64_t> quota = whole_number(text.substr(0, blank));  // "max", "-1": none
    const std::optional<std::uint64_t> period = whole_number(trimmed(text.substr(blank)));
    if (!quota || !period || *quota == 0 || *period == 0) return std::nullopt;
    // Rounded up through the remainder, since adding period - 1 to the quota first could overflow:
    // 150000 / 100000 is 1 with 50000 left over, which gives 2.
    const std::uint64_t processors = *quota / *period + (*quota % *period != 0 ? 1 : 0);
    return static_cast<unsigned>(std::min<std::uint64_t>(processors, UINT32_MAX));
}

std::optional<std::string_view> cgroup2_path(std::string_view proc_self_cgroup) {
    while (!proc_self_cgroup.empty()) {
        const std::size_t end = proc_self_cgroup.find('\n');
        // On a last line without a newline `end` is npos, and substr then takes all that is left.
        const std::string_view line = proc_self_cgroup.substr(0, end);
        if (line.starts_with("0::")) return line.substr(3);
        if (end == std::string_view::npos) break;
        proc_self_cgroup.remove_prefix(end + 1);
    }
    return std::nullopt;
}

unsigned usable_processors(unsigned affinity, std::optional<unsigned> quota) {
    unsigned processors = std::max(affinity, 1u);
    if (quota) processors = std::min(processors, *quota);
    return std::max(processors, 1u);
}

}  // namespace pitwise
