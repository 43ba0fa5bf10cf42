// The reader's entry points (include/pitwise/pitwise.hpp): the container's
// verdict, the length checks at each stage, release detection and the facts.
#include <cstdio>

#include "image/facts_reader.hpp"
#include "image/game_image.hpp"
#include "image/version.hpp"
#include "container/container.hpp"
#include "pitwise/pitwise.hpp"

namespace pitwise {
namespace {

std::string truncated_text(std::size_t length, std::int32_t needed) {
    char text[128];
    std::snprintf(text, sizeof text, "truncated hotlap or saved game: %d bytes of game data, at least %d needed",
                  static_cast<int>(length), static_cast<int>(needed));
    return text;
}

FileFacts facts_of(const ContainerResult& container, const ReadOptions& options) {
    FileFacts facts;
    facts.checksum_mismatch = container.checksum_mismatch;
    if (container.verdict == ContainerVerdict::ignored) return facts;
    const auto refuse = [&facts](std::string text) {
        facts.status = FileStatus::refused;
        facts.refusal = std::move(text);
        return facts;
    };
    if (container.verdict == ContainerVerdict::refused) return refuse(container.refusal);

    const GameImage image = container.image;
    if (image.size() < static_cast<std::size_t>(kMinLengthForFlag)) {
        return refuse(truncated_text(image.size(), kMinLengthForFlag));
    }
    const bool is_hotlap = hotlap_flag(image) != 0;
    const GameVersion forced = options.forced_release;
    // Detecting a hotlap's release reads the head of the 1.00 controller log.
    if (is_hotlap && forced == 0 && image.size() < static_cast<std::size_t>(kMinLengthForDetectedHotlap)) {
        return refuse(truncated_text(image.size(), kMinLengthForDetectedHotlap));
    }
    const GameVersion release = detect_release(image, is_hotlap, forced);
    const std::int32_t needed = min_length_for_release(release);
    if (image.size() < static_cast<std::size_t>(needed)) return refuse(truncated_text(image.size(), needed));

    facts.status = FileStatus::reported;
    read_report_facts(make_layout(image, is_hotlap, release, forced != 0), facts);
    return facts;
}

}  // namespace

FileFacts read_facts(ByteView file_bytes, std::string_view name, const ReadOptions& options, RunContext& context) {
    return facts_of(open_container(file_bytes, name, context), options);
}

FileFacts read_facts_from_stream(std::FILE* stream, std::string_view name, const ReadOptions& options,
                                 RunContext& context) {
    return facts_of(read_container(stream, name, context), options);
}

std::optional<FileFacts> verdict_before_body(ByteView head, std::uint64_t file_size, std::string_view name) {
    const ContainerResult verdict = check_before_body(head, file_size, name);
    if (verdict.verdict == ContainerVerdict::accepted) return std::nullopt;
    return facts_of(verdict, ReadOptions{});
}

}  // namespace pitwise
