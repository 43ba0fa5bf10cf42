// Writes the seed corpus of both fuzz targets, every file made with the
// test-file builder:
//   pitwise_fuzz_seeds DIRECTORY
// DIRECTORY/load holds whole files for the load target (the reader): realistic hotlaps
// and saved games of both releases, packed and stored, one of every accepted
// kind, the rejected kinds, broken headers and trailers, images cut at each
// length the reader checks, and hostile field values. DIRECTORY/unpack holds
// packed streams for the unpacker target.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "support/gp3_builder.hpp"
#include "support/packed_stream.hpp"

namespace {

using namespace pitwise::testing;

// A packed body of one flag byte and no items.
constexpr std::uint8_t kFlagAllLiterals = 0x00;

// ---- the fuzz harness's release choice ------------------------------------

// The load target reads header byte 5 (not interpreted by the format) as
// its "-z" choice: 0 detect, 1 force 100, 2 force 113, 3 force the i32 in
// bytes 6..9. The trailer is made again so the file stays without warning.
constexpr std::size_t kVersionSelectorAt = 5;
constexpr std::size_t kForcedValueAt = 6;
constexpr std::uint8_t kForce100 = 1, kForce113 = 2, kForceValue = 3;
constexpr std::size_t kTrailerLength = 4;

Bytes with_release_choice(Bytes file, std::uint8_t selector, std::int32_t value = 0) {
    file[kVersionSelectorAt] = selector;
    const auto v = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) file[kForcedValueAt + i] = static_cast<std::uint8_t>(v >> (8 * i));
    file.resize(file.size() - kTrailerLength);
    const Sums sums = checksum_of(file);
    for (const std::uint16_t sum : {sums.byte_sum, sums.rotating_sum}) {
        file.push_back(static_cast<std::uint8_t>(sum));
        file.push_back(static_cast<std::uint8_t>(sum >> 8));
    }
    return file;
}

// ---- images ----------------------------------------------------------------

constexpr std::uint8_t kKindNonChampionship = 7, kKindLinkedQuickRace = 9, kKindLinkedNonChampionship = 11,
                       kKindLinkedChampionship = 12, kKindLinkedHotlap = 15;
constexpr std::uint8_t kRejectedKinds[] = {0, 1, 2, 3, 4, 10, 13};
constexpr std::uint8_t kSessionQualifying = 0x44, kSessionUnnamed = 0x21;
constexpr std::uint32_t kLengthForFlag = 82361;
constexpr std::uint32_t kCarArraysEnd100 = 259884, kCarArraysEnd113 = 260060;
constexpr std::uint32_t kRecordSize = 932;

const char* name_of(Release release) { return release == Release::v100 ? "100" : "113"; }

ImageBuilder zero_image(Release release, std::size_t length, bool hotlap) {
    ImageBuilder b(release, length);
    b.hotlap_flag(hotlap ? 1 : 0).session_started(1);
    return b;
}

struct Seed {
    std::string name;
    Bytes bytes;
};

std::vector<Seed> load_seeds() {
    std::vector<Seed> seeds;
    auto add = [&seeds](std::string name, Bytes bytes) {
        seeds.push_back({std::move(name), std::move(bytes)});
    };

    // Realistic files of both releases, packed and stored.
    for (const Release r : {Release::v100, Release::v113}) {
        for (const bool packed : {true, false}) {
            const std::string how = packed ? "packed" : "stored";
            add("hotlap-" + std::string(name_of(r)) + "-" + how,
                make_file(kKindHotlap, realistic_hotlap(r).bytes(), packed));
            add("race-" + std::string(name_of(r)) + "-" + how,
                make_file(kKindChampionship, realistic_saved_game(r).bytes(), packed));
        }
    }

    // The other accepted kinds, and the release forced through the harness's choice.
    const std::uint8_t saved_kinds[] = {
        kKindQuickRace,       kKindUnlimitedPractice,     kKindNonChampionship,
        kKindLinkedQuickRace, kKindLinkedNonChampionship, kKindLinkedChampionship};
    for (std::size_t i = 0; i < std::size(saved_kinds); ++i) {
        const Release r = i % 2 == 0 ? Release::v100 : Release::v113;
        ImageBuilder b = realistic_saved_game(r);
        if (i % 3 == 1) b.session_mode(kSessionQualifying).session_minutes(60).session_time_left(0x123);
        add("kind-" + std::to_string(saved_kinds[i]), make_file(saved_kinds[i], b.bytes()));
    }
    add("kind-15", make_file(kKindLinkedHotlap, realistic_hotlap(Release::v113).bytes()));
    const Bytes race113 = make_file(kKindChampionship, realistic_saved_game(Release::v113).bytes());
    const Bytes hotlap100 = make_file(kKindHotlap, realistic_hotlap(Release::v100).bytes());
    add("race-113-forced-100", with_release_choice(race113, kForce100));
    add("hotlap-100-forced-113", with_release_choice(hotlap100, kForce113));
    add("hotlap-100-forced-110", with_release_choice(hotlap100, kForceValue, 110));
    add("race-113-forced-minus-5", with_release_choice(race113, kForceValue, -5));

    // The organiser's week: a hotlap whose free header bytes hold a --require
    // rule (bytes 20..31) and ask for an entrants list of its own name (byte
    // 11's top bit), and an entrants file, which the reader refuses and the
    // board's list reader takes.
    Bytes ruled = hotlap100;
    const std::string rule = "level=Pro";
    for (std::size_t i = 0; i < rule.size(); ++i) ruled[20 + i] = static_cast<std::uint8_t>(rule[i]);
    ruled[11] = 0x80;
    add("hotlap-100-level-rule", with_release_choice(ruled, 0));
    const std::string entrants = "entrant,driver,folder\n# a comment\nAnn A,Gia Greystone,ann\n\"B, B\",,bob/x\n";
    add("entrants-file", Bytes(entrants.begin(), entrants.end()));

    // Broken containers.
    const Bytes small_image(64, 0);
    for (const std::uint8_t kind : kRejectedKinds)
        add("rejected-kind-" + std::to_string(kind), make_file(kind, small_image));
    add("wrong-magic", make_file_from_body(kKindHotlap, small_image, Trailer::correct, 0x853DA1BF));
    add("wrong-trailer",
        make_file(kKindHotlap, realistic_hotlap(Release::v113).bytes(), true, Trailer::wrong));
    for (const std::size_t size : {32u, 33u, 34u, 35u}) {
        Bytes file = make_file_from_body(kKindHotlap, {});
        file.resize(size);
        add("size-" + std::to_string(size), file);
    }
    add("empty-body", make_file_from_body(kKindHotlap | kPacked, {}));
    add("lone-flag-body", make_file_from_body(kKindHotlap | kPacked, {kFlagAllLiterals}));
    add("corrupt-back-reference",
        make_file_from_body(kKindHotlap | kPacked, PackedStream().literals("ab").back_reference(3, 3).bytes()));
    // A zero image three bytes short of the hotlap flag, then a back-reference
    // cut after its first byte: dropped, so the image stays short.
    add("half-back-reference",
        make_file_from_body(kKindChampionship | kPacked,
                            PackedStream().zeros(kLengthForFlag - 3).half_back_reference(1).bytes()));

    // Images cut at each length the reader checks, and one byte short of it.
    struct Cut {
        const char* name;
        Release release;
        std::size_t length;
        bool hotlap;
        std::uint8_t selector;
    };
    const Cut cuts[] = {
        {"flag", Release::v113, kLengthForFlag - 1, false, 0},
        {"flag", Release::v113, kLengthForFlag, false, 0},
        {"cars-113", Release::v113, kCarArraysEnd113 - 1, false, 0},
        {"cars-113", Release::v113, kCarArraysEnd113, false, 0},
        {"cars-100", Release::v100, kCarArraysEnd100 - 1, false, kForce100},
        {"cars-100", Release::v100, kCarArraysEnd100, false, kForce100},
        {"hotlap-detect", Release::v100, kHotlap100LogSamples - 1, true, 0},
        {"hotlap-detect", Release::v100, kHotlap100LogSamples, true, 0},
        {"hotlap-forced-100", Release::v100, kCarArraysEnd100, true, kForce100},
        {"hotlap-forced-113", Release::v113, kHotlap113LogSamples - 1, true, kForce113},
        {"saved-113-log", Release::v113, kSavedGame113Length - 1, false, 0},
    };
    for (const Cut& c : cuts) {
        Bytes file = make_file(c.hotlap ? kKindHotlap : kKindQuickRace,
                               zero_image(c.release, c.length, c.hotlap).bytes());
        if (c.selector != 0) file = with_release_choice(file, c.selector);
        add(std::string("cut-") + c.name + "-" + std::to_string(c.length), file);
    }

    // Hostile field values.
    {
        ImageBuilder b = realistic_saved_game(Release::v113);
        b.player_car_ref(0, 5);  // not 4 + 932 * k: no record
        add("ref-misaligned", make_file(kKindQuickRace, b.bytes()));
        b.player_car_ref(0, 4 + 22 * kRecordSize);  // one past record 21
        b.car(0, 2).car_id(3);                      // the realistic player car loses its mark
        b.car(0, 9).car_id(0xFF);                   // only record 9 is marked: car id 63
        add("ref-past-array-mark-id-63", make_file(kKindQuickRace, b.bytes()));
        b.player_car_ref(0, -928).car(0, 9).car_id(0x40);  // marked, car id 0
        add("ref-negative-mark-id-0", make_file(kKindQuickRace, b.bytes()));
    }
    {
        ImageBuilder b = realistic_hotlap(Release::v113);
        b.player_car_ref(1, 20508).track_index(16).level(9).race_type(-1).session_mode(kSessionUnnamed);
        add("hotlap-ref-past-array", make_file(kKindHotlap, b.bytes()));
        b.player_car_ref(0, 0).player_car_ref(1, 4 + 3 * kRecordSize).car(0, 6).car_id(7);
        add("hotlap-no-lap-car", make_file(kKindHotlap, b.bytes()));
    }
    for (const std::int32_t track : {-1, 16, INT32_MIN}) {
        ImageBuilder b = realistic_saved_game(Release::v100);
        b.track_index(track);
        add("track-" + std::to_string(track), make_file(kKindChampionship, b.bytes()));
    }
    {
        ImageBuilder b = realistic_saved_game(Release::v100);
        b.setup_slot(3, 14)
            .auto_pit(0)
            .selected_setup(0xFF)
            .two_setups_only(0)
            .record(3)
            .arb_indices(11, 65535)
            .pit_stops(255, {1, 2, 3, 4})
            .lmh_setting(3)
            .tyre_type(6);
        b.car(0, 2).tyre_compound(9).pitstops_done(200);
        b.frame_rate_divisor(0).level_variant(0xFFFF);
        add("setup-out-of-range", make_file(kKindChampionship, b.bytes()));
        b.setup_slot(3, 14).auto_pit(1).record(3).auto_pit_stops(5, {10, 20, 30, 40});
        add("auto-stops-5", make_file(kKindChampionship, b.bytes()));
    }
    {
        ImageBuilder b = realistic_hotlap(Release::v113);
        b.log_header(0x100, 0xFF);  // end below begin: the difference wraps
        add("log-wrapped", make_file(kKindHotlap, b.bytes()));
        b.log_header(0, static_cast<std::uint32_t>(b.bytes().size() - kHotlap113LogSamples));
        add("log-to-image-end", make_file(kKindHotlap, b.bytes()));
        b.log_header(0, static_cast<std::uint32_t>(b.bytes().size() - kHotlap113LogSamples + 7));
        add("log-one-sample-past", make_file(kKindHotlap, b.bytes()));
    }
    {
        ImageBuilder b = realistic_hotlap(Release::v100);
        b.resize(kHotlap100LogSamples + 1);
        b.log_header(0xFFFFFFFF, 0);  // wrapped difference of 1: taken as 1.00
        add("hotlap-100-wrapped-detect", make_file(kKindHotlap, b.bytes()));
    }
    return seeds;
}

// ---- unpacker seeds ----------------------------------------------------------

std::vector<Seed> unpack_seeds() {
    std::vector<Seed> seeds;
    auto add = [&seeds](std::string name, Bytes bytes) {
        seeds.push_back({std::move(name), std::move(bytes)});
    };
    add("abcabcabcX", PackedStream().literals("abc").back_reference(3, 6).literal('X').bytes());
    add("eleven-z", PackedStream().literal('z').back_reference(1, 10).bytes());
    add("ab", PackedStream().literals("ab").bytes());
    add("lone-flag", {kFlagAllLiterals});
    add("half-back-reference", PackedStream().literals("xyz").half_back_reference(2).bytes());
    add("reach-before-start", PackedStream().literals("ab").back_reference(3, 4).bytes());
    PackedStream far;
    for (int i = 0; i < 8192; ++i) far.literal(static_cast<std::uint8_t>(i * 7));
    add("window-8192", far.back_reference(8192, 10).back_reference(8192, 3).bytes());

    // Slices of realistic images, packed by the builder.
    const ImageBuilder saved = realistic_saved_game(Release::v113);
    const ImageBuilder hotlap = realistic_hotlap(Release::v100);
    struct Slice {
        const char* name;
        const ImageBuilder& image;
        std::size_t from;
        std::size_t length;
    };
    const Slice slices[] = {
        {"globals", saved, 0, 2048},
        {"setup-store", saved, 588, 4096},
        {"names", saved, 81345, 1100},
        {"car-records", saved, 96632, 4 * 932},
        {"hotlap-log", hotlap, kHotlap100LogSamples - 8, 4096},
    };
    for (const Slice& s : slices) {
        const Bytes& all = s.image.bytes();
        const Bytes part(all.begin() + static_cast<std::ptrdiff_t>(s.from),
                         all.begin() + static_cast<std::ptrdiff_t>(s.from + s.length));
        add(std::string("packed-") + s.name, pack_body(part));
    }
    Bytes noise(1024);
    std::uint32_t state = 12345;
    for (std::uint8_t& b : noise) {
        state = state * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    add("packed-noise", pack_body(noise));
    return seeds;
}

void write_all(const std::filesystem::path& dir, const std::vector<Seed>& seeds, const char* extension) {
    std::filesystem::create_directories(dir);
    for (const Seed& s : seeds) write_file((dir / (s.name + extension)).string(), s.bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const std::vector<Seed> load = load_seeds();
    const std::vector<Seed> unpack = unpack_seeds();
    write_all(dir / "load", load, ".gp3");
    write_all(dir / "unpack", unpack, ".bin");
    std::printf("%zu load seeds, %zu unpacker seeds in %s\n", load.size(), unpack.size(), dir.c_str());
    return 0;
}
