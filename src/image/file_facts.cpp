// The reader's entry points (include/pitwise/pitwise.hpp): the container's
// verdict, the length checks at each stage, release detection and the facts.
#include "container/container.hpp"
#include "image/facts_reader.hpp"
#include "image/game_image.hpp"
#include "image/image_digest.hpp"
#include "image/release_detection.hpp"
#include "pitwise/pitwise.hpp"

namespace pitwise {
namespace {

Refusal truncated(std::size_t length, std::int32_t needed) {
    Refusal refusal;
    refusal.kind = RefusalKind::truncated;
    refusal.length = static_cast<std::uint32_t>(length);
    refusal.needed = static_cast<std::uint32_t>(needed);
    return refusal;
}

FileFacts facts_of(const ContainerResult& container, const ReadOptions& options) {
    FileFacts facts;
    facts.checksum_mismatch = container.checksum_mismatch;
    if (container.verdict == ContainerVerdict::ignored) return facts;
    const auto refuse = [&facts](const Refusal& refusal) {
        facts.outcome = refusal;
        return facts;
    };
    if (container.verdict == ContainerVerdict::refused) return refuse(container.refusal);

    const GameImage image = container.image;
    if (options.image_digest) facts.image_digest = image_digest(image);
    if (image.size() < static_cast<std::size_t>(kMinLengthForFlag)) {
        return refuse(truncated(image.size(), kMinLengthForFlag));
    }
    const bool is_hotlap = hotlap_flag(image) != 0;
    const GameRelease forced = options.forced_release;
    // Detecting a hotlap's release reads the head of the 1.00 controller log.
    if (is_hotlap && forced == 0 && image.size() < static_cast<std::size_t>(kMinLengthForDetectedHotlap)) {
        return refuse(truncated(image.size(), kMinLengthForDetectedHotlap));
    }
    const GameRelease release = detect_release(image, is_hotlap, forced);
    const std::int32_t needed = min_length_for_release(release);
    if (image.size() < static_cast<std::size_t>(needed)) return refuse(truncated(image.size(), needed));

    facts.outcome = read_report_facts(make_layout(image, is_hotlap, release, forced != 0), options.field);
    return facts;
}

}  // namespace

FileFacts read_facts(ByteView file_bytes, const ReadOptions& options, RunContext& context) {
    return facts_of(open_container(file_bytes, context), options);
}

FileFacts read_facts_from_stream(std::FILE* stream, const ReadOptions& options, RunContext& context) {
    return facts_of(read_container(stream, context), options);
}

std::optional<FileFacts> verdict_before_body(ByteView head, std::uint64_t file_size) {
    const ContainerResult verdict = check_before_body(head, file_size);
    if (verdict.verdict == ContainerVerdict::accepted) return std::nullopt;
    return facts_of(verdict, ReadOptions{});
}

}  // namespace pitwise
