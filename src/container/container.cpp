#include "container/container.hpp"

#include <cerrno>
#include <cstring>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "container/checksum.hpp"
#include "container/checksum_paths.hpp"
#include "container/file_header.hpp"
#include "container/run_state.hpp"
#include "container/unpack.hpp"

namespace pitwise {
namespace {

ContainerResult refused(RefusalKind kind, int error_number = 0) {
    ContainerResult result;
    result.verdict = ContainerVerdict::refused;
    result.refusal.kind = kind;
    result.refusal.error_number = error_number;
    return result;
}

ContainerResult read_failure(int error_number) { return refused(RefusalKind::cannot_read, error_number); }

ContainerResult too_large() { return refused(RefusalKind::too_large); }

// The size of an open file in 64 bits on every system (a long is 32 bits on
// Windows); negative when it cannot be had. A regular file's is its status's
// (on POSIX systems): the C library's seek to the end would read the file's
// last block into the stream's buffer only for the seek back to drop it.
std::int64_t stream_size(std::FILE* stream) {
#if defined(_WIN32)
    if (_fseeki64(stream, 0, SEEK_END) != 0) return -1;
    return _ftelli64(stream);
#else
    struct stat status;
    if (fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode)) return status.st_size;
    if (fseeko(stream, 0, SEEK_END) != 0) return -1;
    return static_cast<std::int64_t>(ftello(stream));
#endif
}

FileHeader header_of(ByteView head) {
    FileHeader header;
    std::memcpy(header.bytes.data(), head.data(), kFileHeaderSize);
    return header;
}

// The body length of a file of this size; negative when the trailer has no room.
std::int64_t body_length_of(std::uint64_t file_size) {
    return static_cast<std::int64_t>(file_size) - kFileHeaderSize - kTrailerSize;
}

// An unpacked image in the context's buffer, decoded with the checksum taken
// over the stored bytes by unpack_body_summed; only a stream that outgrows
// the buffer is sized first (which also tells a corrupt stream from one that
// is too large) and decoded again into a buffer of its size.
ContainerResult unpack_image(ByteView body, Checksum& sums, RunContext& context) {
    // Every image of a real file fits here; the pages are touched only as written.
    constexpr std::size_t kFirstImageCapacity = 512 * 1024;
    RunContext::State& run = run_state(context);
    GrowableBuffer& buffer = run.image_buffer();
    const auto input = static_cast<std::int32_t>(body.size());
    if (buffer.capacity() < kFirstImageCapacity) {
        buffer.reserve(kFirstImageCapacity, run.limit_for(buffer));
    }
    std::int32_t count = kUnpackNoRoom;
    if (buffer.capacity() > 0) {
        count = unpack_body_summed(body.data(), input, buffer.data(),
                                   static_cast<std::int32_t>(buffer.capacity()), sums);
    } else {
        checksum_over(body.data(), body.size(), sums);
    }
    if (count == kUnpackNoRoom) {
        count = unpack_body(body.data(), input, nullptr, 0);
        if (count >= 0 && count <= kMaxImageLength) {
            if (!buffer.reserve(static_cast<std::size_t>(count), run.limit_for(buffer))) {
                ContainerResult result = read_failure(ENOMEM);
                return result;
            }
            count = unpack_body(body.data(), input, buffer.data(), count);
        }
    }
    if (count == kUnpackCorrupt) return refused(RefusalKind::corrupt_packed_data);
    if (count == kUnpackTooLarge || count > kMaxImageLength) return too_large();
    ContainerResult result;
    result.verdict = ContainerVerdict::accepted;
    // A body that decodes to nothing stands for itself.
    result.image = count > 0 ? ByteView(buffer.data(), static_cast<std::size_t>(count)) : body;
    return result;
}

}  // namespace

ContainerResult check_before_body(ByteView head, std::uint64_t file_size) {
    if (file_size <= static_cast<std::uint64_t>(kFileHeaderSize)) return ContainerResult{};
    ContainerResult accepted;
    accepted.verdict = ContainerVerdict::accepted;
    if (head.size() < kFileHeaderSize) return accepted;  // nothing to tell before the rest is read
    const FileHeader header = header_of(head);
    if (header.magic() != kGp3Magic) return refused(RefusalKind::not_gp3_data);
    if (!is_accepted_kind(header.kind())) return refused(RefusalKind::not_hotlap_or_saved_game);
    const std::int64_t body_length = body_length_of(file_size);
    if (body_length < 0) return ContainerResult{};
    if (body_length > kMaxImageLength) return too_large();
    return accepted;
}

ContainerResult open_container(ByteView file_bytes, RunContext& context) {
    ContainerResult verdict = check_before_body(file_bytes, file_bytes.size());
    if (verdict.verdict != ContainerVerdict::accepted) return verdict;

    const FileHeader header = header_of(file_bytes);
    const auto body_size = static_cast<std::size_t>(body_length_of(file_bytes.size()));
    const ByteView body = file_bytes.sub(kFileHeaderSize, body_size);
    const ByteView trailer = file_bytes.sub(kFileHeaderSize + body_size, kTrailerSize);

    Checksum sums;
    checksum_update(header.bytes.data(), kFileHeaderSize, sums.byte_sum, sums.rotating_sum);
    ContainerResult result;
    if (header.body_is_packed()) {
        result = unpack_image(body, sums, context);
    } else {
        checksum_over(body.data(), body.size(), sums);
        result.verdict = ContainerVerdict::accepted;
        result.image = body;
    }
    result.checksum_mismatch = sums.byte_sum != trailer.u16(0) || sums.rotating_sum != trailer.u16(2);
    return result;
}

ContainerResult read_container(std::FILE* stream, RunContext& context) {
    // Only the error number of a call that failed becomes a read error.
    const auto failed_call = [] { return read_failure(errno != 0 ? errno : EIO); };
    errno = 0;
    const std::int64_t size = stream_size(stream);
    if (size < 0) return failed_call();
    if (size <= kFileHeaderSize) return ContainerResult{};
    if (std::fseek(stream, 0, SEEK_SET) != 0) return failed_call();

    std::uint8_t head[kFileHeaderSize];
    if (std::fread(head, 1, kFileHeaderSize, stream) != kFileHeaderSize) {
        return std::ferror(stream) ? failed_call() : ContainerResult{};
    }
    const auto file_size = static_cast<std::uint64_t>(size);
    ContainerResult verdict = check_before_body(ByteView(head, kFileHeaderSize), file_size);
    if (verdict.verdict != ContainerVerdict::accepted) return verdict;

    RunContext::State& run = run_state(context);
    GrowableBuffer& buffer = run.file_buffer();
    if (!buffer.reserve(static_cast<std::size_t>(file_size), run.limit_for(buffer))) {
        return read_failure(ENOMEM);
    }
    std::uint8_t* bytes = buffer.data();
    std::memcpy(bytes, head, kFileHeaderSize);
    const auto body_size = static_cast<std::size_t>(body_length_of(file_size));
    if (std::fread(bytes + kFileHeaderSize, 1, body_size, stream) != body_size) {
        return std::ferror(stream) ? failed_call() : ContainerResult{};
    }
    // The two trailer values, each read on its own; one that fails to arrive stays 1.
    std::uint8_t* trailer = bytes + kFileHeaderSize + body_size;
    const std::uint8_t unset[kTrailerSize] = {1, 0, 1, 0};
    std::memcpy(trailer, unset, kTrailerSize);
    if (std::fread(trailer, 1, 2, stream) != 2) errno = 0;
    if (std::fread(trailer + 2, 1, 2, stream) != 2) errno = 0;
    return open_container(ByteView(bytes, static_cast<std::size_t>(file_size)), context);
}

}  // namespace pitwise
