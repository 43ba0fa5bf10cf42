// Speed of the unpacker, in bytes of image per second, beside its yardsticks.
//
// Subjects: the test-file builder's realistic images (a 1.00 saved game and a
// 1.13 hotlap), an all-zero image, an incompressible one, and "dense": the
// 24 images of bench/dense_images.hpp, each of them taken in turn. For each
// subject it measures
//   size       the sizing pass (no output)
//   decode     the decoding pass into a buffer of the exact size
//   both       the sizing pass, then the decoding pass
//   summed     the decoding pass that also takes the trailer's checksum, into
//              a buffer larger than the image, as the container runs it
//              (builds that had a checksum thread ran it with a RunContext)
//   summed-alone  the same without a context: all on the calling thread
//   checksum   the checksum alone over the stored bytes, by the fastest path
//              the processor has, as the decoding pass that takes it runs it
//   checksum-PATH  (dense images) the checksum by each path this machine
//              runs (container/checksum_paths.hpp), in cycles per stored byte
//   reference  the straightforward byte-at-a-time decoder
//              (tests/support/reference_unpack.hpp)
//   memcpy     a copy of the image
//   lz4        LZ4_decompress_safe on the same image packed by LZ4
//   file       (realistic and dense images) the whole path from the file's
//              bytes to the text report through the public header: read_facts
//              with one RunContext kept across iterations, write_text_report
//              into a sink that drops the text
// and, after the run, prints a table of the figures with their ratios to the
// yardsticks, the dense images' figures per image with their goals, and the
// shape of the dense images' packed bodies. Before anything is timed, every
// decoder's output is checked against the image, so a figure is never one
// of a wrong result.
//
//   pitwise_bench [Google Benchmark options]
//
// With --benchmark_repetitions the median stands for each figure. Figures of
// two builds are compared in one run by bench/side_by_side.sh.
#include <benchmark/benchmark.h>
#include <lz4.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "container/checksum.hpp"
#include "container/checksum_paths.hpp"
#include "container/unpack.hpp"
#include "dense_images.hpp"
#include "pitwise/pitwise.hpp"
#include "reader_calls.hpp"
#include "stream_shape.hpp"
#include "support/gp3_builder.hpp"
#include "support/reference_unpack.hpp"

namespace {

using pitwise::testing::Bytes;

struct Image {
    std::string name;
    Bytes image;
    Bytes packed;      // the body format
    Bytes lz4_packed;  // LZ4 block format
    Bytes file;        // a whole data file, empty when the image is not a real one
};

// One image, or a set of them taken in turn in every iteration.
struct Subject {
    std::string name;
    std::vector<Image> images;
    std::size_t image_bytes = 0;    // over all images
    std::size_t largest_image = 0;
    bool has_files() const { return !images.front().file.empty(); }
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "pitwise_bench: %s\n", what.c_str());
    std::exit(2);
}

Bytes lz4_pack(const Bytes& image) {
    const int bound = LZ4_compressBound(static_cast<int>(image.size()));
    Bytes out(static_cast<std::size_t>(bound));
    const int n = LZ4_compress_default(reinterpret_cast<const char*>(image.data()),
                                       reinterpret_cast<char*>(out.data()), static_cast<int>(image.size()),
                                       bound);
    if (n <= 0) fail("LZ4 compression failed");
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::int32_t length_of(const Bytes& b) { return static_cast<std::int32_t>(b.size()); }

// The summed pass as the container calls it: with the run's context where
// the build's unpacker takes one (builds that had a checksum thread).
template <typename Context>
std::int32_t summed_with(Context& context, const Bytes& packed, Bytes& out, pitwise::Checksum& sums) {
    if constexpr (requires {
                      pitwise::unpack_body_summed(packed.data(), length_of(packed), out.data(), length_of(out),
                                                  sums, context);
                  }) {
        return pitwise::unpack_body_summed(packed.data(), length_of(packed), out.data(), length_of(out), sums,
                                           context);
    } else {
        return pitwise::unpack_body_summed(packed.data(), length_of(packed), out.data(), length_of(out), sums);
    }
}

// Every decoder must give back the image before its speed means anything.
void check_image(const Image& s) {
    const std::int32_t n = length_of(s.image);
    if (pitwise::unpack_body(s.packed.data(), length_of(s.packed), nullptr, 0) != n)
        fail(s.name + ": sizing pass gives the wrong count");
    Bytes out(s.image.size() + 64, 0xA5);
    if (pitwise::unpack_body(s.packed.data(), length_of(s.packed), out.data(), n) != n ||
        std::memcmp(out.data(), s.image.data(), s.image.size()) != 0)
        fail(s.name + ": decoding pass gives the wrong image");
    for (std::size_t i = s.image.size(); i < out.size(); ++i)
        if (out[i] != 0xA5) fail(s.name + ": decoding pass writes past its capacity");
    Bytes summed(s.image.size() + 64);
    pitwise::Checksum sums, expected_sums;
    pitwise::checksum_update(s.packed.data(), length_of(s.packed), expected_sums.byte_sum,
                             expected_sums.rotating_sum);
    if (pitwise::unpack_body_summed(s.packed.data(), length_of(s.packed), summed.data(), length_of(summed), sums) !=
            n ||
        std::memcmp(summed.data(), s.image.data(), s.image.size()) != 0)
        fail(s.name + ": summed decoding pass gives the wrong image");
    if (sums.byte_sum != expected_sums.byte_sum || sums.rotating_sum != expected_sums.rotating_sum)
        fail(s.name + ": summed decoding pass gives the wrong checksum");
    {
        pitwise::RunContext context;
        pitwise::Checksum threaded_sums;
        Bytes threaded(s.image.size() + 64);
        if (summed_with(context, s.packed, threaded, threaded_sums) != n ||
            std::memcmp(threaded.data(), s.image.data(), s.image.size()) != 0 ||
            threaded_sums.byte_sum != expected_sums.byte_sum ||
            threaded_sums.rotating_sum != expected_sums.rotating_sum)
            fail(s.name + ": summed decoding pass with a context gives the wrong image or checksum");
    }
    Bytes ref(s.image.size());
    if (pitwise::testing::reference_unpack(s.packed.data(), length_of(s.packed), ref.data(), n) != n ||
        ref != s.image)
        fail(s.name + ": reference decoder gives the wrong image");
    Bytes lz4_out(s.image.size());
    if (LZ4_decompress_safe(reinterpret_cast<const char*>(s.lz4_packed.data()),
                            reinterpret_cast<char*>(lz4_out.data()), length_of(s.lz4_packed), n) != n ||
        lz4_out != s.image)
        fail(s.name + ": LZ4 round trip fails");
}

Image make_image(std::string name, Bytes image, std::uint8_t file_kind) {
    Image s{std::move(name), std::move(image), {}, {}, {}};
    s.packed = pitwise::testing::pack_body(s.image);
    s.lz4_packed = lz4_pack(s.image);
    if (file_kind != 0) s.file = pitwise::testing::make_file_from_body(
                     static_cast<std::uint8_t>(file_kind | pitwise::testing::kPacked), s.packed);
    check_image(s);
    return s;
}

Subject make_subject(std::string name, std::vector<Image> images) {
    Subject s{std::move(name), std::move(images)};
    for (const Image& image : s.images) {
        s.image_bytes += image.image.size();
        s.largest_image = std::max(s.largest_image, image.image.size());
    }
    return s;
}

std::vector<Subject> make_subjects() {
    using namespace pitwise::testing;
    std::vector<Subject> subjects;
    const auto single = [&](std::string name, Bytes image, std::uint8_t file_kind) {
        std::vector<Image> images;
        images.push_back(make_image(name, std::move(image), file_kind));
        subjects.push_back(make_subject(std::move(name), std::move(images)));
    };
    single("saved-game-1.00", realistic_saved_game(Release::v100).bytes(), kKindChampionship);
    single("hotlap-1.13", realistic_hotlap(Release::v113).bytes(), kKindHotlap);
    single("all-zero", Bytes(kSavedGame100Length, 0), 0);
    Bytes noise(kSavedGame100Length);
    std::mt19937 random(20240601u);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random() >> 24);
    single("incompressible", std::move(noise), 0);
    std::vector<Image> dense;
    for (pitwise::bench::DenseImage& d : pitwise::bench::dense_image_set())
        dense.push_back(make_image(std::move(d.name), std::move(d.image), d.kind));
    subjects.push_back(make_subject("dense", std::move(dense)));
    return subjects;
}

void set_rate(benchmark::State& state, const Subject& s) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(s.image_bytes));
}

void bm_size(benchmark::State& state, const Subject* s) {
    for (auto _ : state) {
        for (const Image& im : s->images)
            benchmark::DoNotOptimize(pitwise::unpack_body(im.packed.data(), length_of(im.packed), nullptr, 0));
    }
    set_rate(state, *s);
}

void bm_decode(benchmark::State& state, const Subject* s) {
    Bytes out(s->largest_image);
    for (auto _ : state) {
        for (const Image& im : s->images) {
            benchmark::DoNotOptimize(pitwise::unpack_body(im.packed.data(), length_of(im.packed), out.data(),
                                                          length_of(im.image)));
            benchmark::ClobberMemory();
        }
    }
    set_rate(state, *s);
}

void bm_both(benchmark::State& state, const Subject* s) {
    Bytes out(s->largest_image);
    for (auto _ : state) {
        for (const Image& im : s->images) {
            const std::int32_t n = pitwise::unpack_body(im.packed.data(), length_of(im.packed), nullptr, 0);
            benchmark::DoNotOptimize(pitwise::unpack_body(im.packed.data(), length_of(im.packed), out.data(), n));
            benchmark::ClobberMemory();
        }
    }
    set_rate(state, *s);
}

// The container's first image buffer: the decoding pass has room to spare.
constexpr std::size_t kImageBufferSize = 512 * 1024;

void bm_summed(benchmark::State& state, const Subject* s) {
    Bytes out(std::max(kImageBufferSize, s->largest_image));
    pitwise::RunContext context;
    for (auto _ : state) {
        for (const Image& im : s->images) {
            pitwise::Checksum sums;
            benchmark::DoNotOptimize(summed_with(context, im.packed, out, sums));
            benchmark::DoNotOptimize(sums);
            benchmark::ClobberMemory();
        }
    }
    set_rate(state, *s);
}

// The summed pass on this thread alone: unpack_body_summed without a context.
void bm_summed_alone(benchmark::State& state, const Subject* s) {
    Bytes out(std::max(kImageBufferSize, s->largest_image));
    for (auto _ : state) {
        for (const Image& im : s->images) {
            pitwise::Checksum sums;
            benchmark::DoNotOptimize(pitwise::unpack_body_summed(im.packed.data(), length_of(im.packed),
                                                                 out.data(), length_of(out), sums));
            benchmark::DoNotOptimize(sums);
            benchmark::ClobberMemory();
        }
    }
    set_rate(state, *s);
}

// The checksum alone as unpack_body_summed takes it: by the fastest path the
// processor has.
void bm_checksum(benchmark::State& state, const Subject* s) {
    for (auto _ : state) {
        for (const Image& im : s->images) {
            pitwise::Checksum sums;
            pitwise::checksum_over(im.packed.data(), im.packed.size(), sums);
            benchmark::DoNotOptimize(sums);
        }
    }
    set_rate(state, *s);
}

// One checksum path over the stored bytes; its rate is of stored bytes.
void bm_checksum_path(benchmark::State& state, const Subject* s, pitwise::ChecksumPath path) {
    std::size_t stored = 0;
    for (const Image& im : s->images) stored += im.packed.size();
    for (auto _ : state) {
        for (const Image& im : s->images) {
            pitwise::Checksum sums;
            pitwise::checksum_over(im.packed.data(), im.packed.size(), sums, path);
            benchmark::DoNotOptimize(sums);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(stored));
}

void bm_reference(benchmark::State& state, const Subject* s) {
    Bytes out(s->largest_image);
    for (auto _ : state) {
        for (const Image& im : s->images) {
            const std::int32_t n =
                pitwise::testing::reference_unpack(im.packed.data(), length_of(im.packed), nullptr, 0);
            benchmark::DoNotOptimize(
                pitwise::testing::reference_unpack(im.packed.data(), length_of(im.packed), out.data(), n));
            benchmark::ClobberMemory();
        }
    }
    set_rate(state, *s);
}

void bm_memcpy(benchmark::State& state, const Subject* s) {
    Bytes out(s->largest_image);
    for (auto _ : state) {
        for (const Image& im : s->images) {
            std::memcpy(out.data(), im.image.data(), im.image.size());
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
    set_rate(state, *s);
}

void bm_lz4(benchmark::State& state, const Subject* s) {
    Bytes out(s->largest_image);
    for (auto _ : state) {
        for (const Image& im : s->images) {
            benchmark::DoNotOptimize(LZ4_decompress_safe(reinterpret_cast<const char*>(im.lz4_packed.data()),
                                                         reinterpret_cast<char*>(out.data()),
                                                         length_of(im.lz4_packed), length_of(im.image)));
            benchmark::ClobberMemory();
        }
    }
    set_rate(state, *s);
}

// Takes the text and drops it, keeping only its length, so that the figure
// is the reader's and the writer's work and no output's.
class DroppingSink final : public pitwise::OutputSink {
public:
    std::size_t length() const { return length_; }

private:
    void put(std::string_view bytes) override { length_ += bytes.size(); }
    std::size_t length_ = 0;
};

// The text the tool prints for the facts after the file's header line.
template <typename Facts>
std::string text_of(const Facts& facts) {
    pitwise::StringSink text;
    pitwise::bench::write_text(facts, text);
    return text.take();
}

void bm_file(benchmark::State& state, const Subject* s) {
    pitwise::RunContext context;
    // Every report must be whole, and the same from a reused context as from a fresh one.
    std::size_t text_length = 0;
    for (const Image& im : s->images) {
        const pitwise::ByteView bytes(im.file.data(), im.file.size());
        const auto first = pitwise::bench::read_file_facts(bytes, context);
        if (!pitwise::bench::is_whole_report(first)) fail(im.name + ": the report is not whole");
        const std::string expected = text_of(first);
        if (text_of(pitwise::bench::read_file_facts(bytes, context)) != expected)
            fail(im.name + ": a reused context gives another report");
        text_length += expected.size();
    }
    DroppingSink sink;
    for (auto _ : state) {
        for (const Image& im : s->images) {
            const auto facts = pitwise::bench::read_file_facts(pitwise::ByteView(im.file.data(), im.file.size()),
                                                               context);
            pitwise::bench::write_text(facts, sink);
        }
    }
    if (sink.length() != text_length * static_cast<std::size_t>(state.iterations()))
        fail(s->name + ": the timed runs wrote another text");
    set_rate(state, *s);
}

// Keeps the console output and remembers each figure for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // With repetitions, the median stands for the benchmark.
            const bool is_median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !is_median) continue;
            const auto found = run.counters.find("bytes_per_second");
            if (found == run.counters.end()) continue;
            std::string name = run.run_name.str();
            if (is_median || !rates_.count(name)) rates_[name] = found->second.value;
        }
    }
    double rate(const std::string& name) const {
        const auto found = rates_.find(name);
        return found == rates_.end() ? NAN : found->second;
    }

private:
    std::map<std::string, double> rates_;
};

double gb(double bytes_per_second) { return bytes_per_second / 1e9; }

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

void print_summary(const SummaryReporter& r, const std::vector<Subject>& subjects) {
    std::printf("\nBytes of image per second in GB/s (10^9 bytes; the G/s above are 2^30) and ratios, from this run:\n");
    std::printf("%-16s %7s %7s %7s %7s %7s %7s %7s %7s %7s | %9s %9s %9s %9s\n", "image", "size", "decode", "both",
                "summed", "chksum", "ref", "memcpy", "lz4", "file", "both/lz4", "both/ref", "dec/mcpy", "lz4/mcpy");
    for (const Subject& s : subjects) {
        const auto at = [&](const char* what) { return r.rate(std::string(what) + "/" + s.name); };
        const double both = at("both"), lz4 = at("lz4"), ref = at("reference"), mcpy = at("memcpy");
        std::printf("%-16s %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f ", s.name.c_str(), gb(at("size")),
                    gb(at("decode")), gb(both), gb(at("summed")), gb(at("checksum")), gb(ref), gb(mcpy), gb(lz4));
        if (s.has_files())
            std::printf("%7.2f ", gb(at("file")));
        else
            std::printf("%7s ", "-");
        std::printf("| %8.1f%% %8.2fx %8.1f%% %8.1f%%\n", 100 * both / lz4, both / ref,
                    100 * at("decode") / mcpy, 100 * lz4 / mcpy);
    }
    std::printf("\nGoals on the builder's realistic images (both passes together):\n");
    for (const Subject& s : subjects) {
        if (!s.has_files() || s.name == "dense") continue;
        const double both = r.rate("both/" + s.name);
        const double of_lz4 = both / r.rate("lz4/" + s.name);
        const double of_ref = both / r.rate("reference/" + s.name);
        std::printf("  %-16s %5.1f%% of LZ4 (goal 20%%, stretch 25%%): %s;  %5.2fx the reference (goal 3x): %s\n",
                    s.name.c_str(), 100 * of_lz4, of_lz4 >= 0.25 ? "stretch met" : of_lz4 >= 0.20 ? "met" : "MISSED",
                    of_ref, verdict(of_ref >= 3));
    }
    for (const Subject& s : subjects) {
        if (s.name != "dense") continue;
        // Microseconds per image from a rate over the whole set.
        const auto us = [&](const char* what) {
            return 1e6 * static_cast<double>(s.image_bytes) / r.rate(std::string(what) + "/dense") /
                   static_cast<double>(s.images.size());
        };
        const double lz4 = us("lz4"), decode = us("decode"), summed = us("summed");
        std::printf("\nDense images (%zu, each in turn), microseconds per image, from this run:\n", s.images.size());
        std::printf("  lz4 %.1f   decode %.1f   summed %.1f   checksum alone %.1f   file to report %.1f\n", lz4,
                    decode, summed, us("checksum"), us("file"));
        std::printf("  summed against LZ4's safe decoder: %.2fx (goal: at most 2.3x): %s\n", summed / lz4,
                    verdict(summed / lz4 <= 2.3));
        // Cycles at the clock Google Benchmark reads (the nominal one where
        // the processor changes its clock).
        const double hz = benchmark::CPUInfo::Get().cycles_per_second;
        for (const pitwise::ChecksumPath path : pitwise::kChecksumPaths) {
            if (!pitwise::checksum_path_runs(path)) continue;
            const double rate = r.rate(std::string("checksum-") + pitwise::checksum_path_name(path) + "/dense");
            const bool vector = path == pitwise::ChecksumPath::avx2 || path == pitwise::ChecksumPath::avx512;
            const double cycles = hz / rate;
            std::printf("  checksum by %-8s %.2f cycles a stored byte", pitwise::checksum_path_name(path), cycles);
            if (vector) std::printf(" (goal: at most 1): %s", verdict(cycles <= 1.0));
            std::printf("\n");
        }
        std::printf("  the checksum's cost over decoding alone: %+.1f%% (goal: at most 10%%): %s\n",
                    100 * (summed / decode - 1), verdict(summed / decode <= 1.10));
        pitwise::bench::StreamShape shape;
        for (const Image& im : s.images) shape += pitwise::bench::shape_of(im.packed);
        std::printf("  their packed bodies: %s\n",
                    pitwise::bench::describe(shape, static_cast<int>(s.images.size())).c_str());
    }
    std::printf("\nPacked sizes: ");
    for (const Subject& s : subjects) {
        std::size_t packed = 0, lz4 = 0;
        for (const Image& im : s.images) {
            packed += im.packed.size();
            lz4 += im.lz4_packed.size();
        }
        std::printf("%s %zu -> %zu (lz4 %zu)  ", s.name.c_str(), s.image_bytes, packed, lz4);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Subject> subjects = make_subjects();
    for (const Subject& s : subjects) {
        const Subject* p = &s;
        benchmark::RegisterBenchmark(("size/" + s.name).c_str(), bm_size, p);
        benchmark::RegisterBenchmark(("decode/" + s.name).c_str(), bm_decode, p);
        benchmark::RegisterBenchmark(("both/" + s.name).c_str(), bm_both, p);
        benchmark::RegisterBenchmark(("summed/" + s.name).c_str(), bm_summed, p);
        benchmark::RegisterBenchmark(("summed-alone/" + s.name).c_str(), bm_summed_alone, p);
        benchmark::RegisterBenchmark(("checksum/" + s.name).c_str(), bm_checksum, p);
        benchmark::RegisterBenchmark(("reference/" + s.name).c_str(), bm_reference, p);
        benchmark::RegisterBenchmark(("memcpy/" + s.name).c_str(), bm_memcpy, p);
        benchmark::RegisterBenchmark(("lz4/" + s.name).c_str(), bm_lz4, p);
        if (s.has_files()) benchmark::RegisterBenchmark(("file/" + s.name).c_str(), bm_file, p);
        if (s.name != "dense") continue;
        for (const pitwise::ChecksumPath path : pitwise::kChecksumPaths) {
            if (!pitwise::checksum_path_runs(path)) continue;
            const std::string name = std::string("checksum-") + pitwise::checksum_path_name(path) + "/" + s.name;
            benchmark::RegisterBenchmark(name.c_str(), bm_checksum_path, p, path);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Colours only on a terminal, so that a saved run reads cleanly.
    SummaryReporter reporter(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_Defaults
                                                    : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_summary(reporter, subjects);
    benchmark::Shutdown();
    return 0;
}
