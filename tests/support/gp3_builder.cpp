/*
 * Builds game files in memory for the tests, from single fields up to whole files. An ImageBuilder
 * owns a zero-filled image of fixed length; the car, setup slot and setup record writers hold a
 * reference to it and an offset, so what they write lands in the same bytes, and they must not
 * outlive it. The realistic images fill a whole field of cars first and then overwrite the
 * player's, so later calls win. A finished image goes through make_file, which packs it if asked,
 * puts a header before it and the checksums after it.
 */
#include "support/gp3_builder.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>

namespace pitwise::testing {
namespace {

// Image offsets of the fields, as the file format lays them out.
constexpr std::size_t kTrackIndexAt = 4, kRaceTypeAt = 8, kLevelAt = 14, kLevelVariantAt = 16,
                      kRaceDistanceAt = 18, kWeatherCustomAt = 36, kRainAt = 37, kFrameRateAt = 40,
                      kCarNumbersAt = 81345, kDriverNamesAt = 81520, kTeamNamesAt = 82072,
                      kEngineNamesAt = 82215, kHotlapFlagAt = 82360, kRaceLapsTotalAt = 82382,
                      kRaceLapsDoneAt = 82388, kSessionTimeLeftAt = 82390, kSessionMinutesAt = 82392,
                      kSessionModeAt = 82400, kSessionStartedAt = 82405, kFastestLapOrderAt = 82888,
                      kQualifyingTimesAt = 83214, kGridOrderAt = 83504, kRaceTimesAt = 83522,
                      kAidsAvailableAt = 133734;

// Block 0 starts at the same place in both releases. What follows lies later in 1.13: block 1 by
// 176 bytes, the log head by 352 and a saved game's samples by 528.
constexpr std::size_t kBlock0 = 85900, kBlock1_100 = 228648, kBlock1_113 = 228824;
constexpr std::size_t kLogHead100 = 276484, kLogHead113 = 276836;
constexpr std::size_t kSavedGameSamples100 = 324320, kSavedGameSamples113 = 324848;

// Car record fields.
constexpr std::size_t kCarLapTimesA = 32, kCarFastest = 44, kCarFuel = 96, kCarLapCounter = 112,
                      kCarAssist = 120, kCarId = 124, kCarTyre = 127, kCarWeight = 178,
                      kCarModes = 230, kCarPower = 246, kCarPitstops = 310, kCarSh = 376,
                      kCarMaxLock = 464, kCarRwcs = 465, kCarRacePos = 925;
// Indexed by the control number that lsz_percent takes; the offsets run downwards and in two
// pairs, so they cannot be computed from the number.
constexpr std::array<std::size_t, 4> kCarLsz = {467, 466, 379, 378};  // clutch, brake, throttle, steering

}  // namespace

// ---- car record -----------------------------------------------------------

CarWriter& CarWriter::car_id(std::uint8_t v) { image_.put_u8(offset_ + kCarId, v); return *this; }
// Three 32-bit values in a row, at 32, 36 and 40 of the record; the fastest lap's three follow the
// same pattern from 44.
CarWriter& CarWriter::lap_times_a(std::uint32_t s1, std::uint32_t s2, std::uint32_t lap) {
    image_.put_u32(offset_ + kCarLapTimesA, s1).put_u32(offset_ + kCarLapTimesA + 4, s2)
        .put_u32(offset_ + kCarLapTimesA + 8, lap);
    return *this;
}
CarWriter& CarWriter::fastest_lap_times(std::uint32_t s1, std::uint32_t s2, std::uint32_t lap) {
    image_.put_u32(offset_ + kCarFastest, s1).put_u32(offset_ + kCarFastest + 4, s2)
        .put_u32(offset_ + kCarFastest + 8, lap);
    return *this;
}
CarWriter& CarWriter::fuel_x64(std::uint16_t v) { image_.put_u16(offset_ + kCarFuel, v); return *this; }
CarWriter& CarWriter::lap_counter(std::uint8_t v) { image_.put_u8(offset_ + kCarLapCounter, v); return *this; }
CarWriter& CarWriter::assist_flags(std::uint8_t v) { image_.put_u8(offset_ + kCarAssist, v); return *this; }
CarWriter& CarWriter::tyre_compound(std::uint8_t v) { image_.put_u8(offset_ + kCarTyre, v); return *this; }
CarWriter& CarWriter::weight_lb(std::uint16_t v) { image_.put_u16(offset_ + kCarWeight, v); return *this; }
CarWriter& CarWriter::controller_modes(std::uint8_t v) { image_.put_u8(offset_ + kCarModes, v); return *this; }
CarWriter& CarWriter::power_raw(std::uint16_t v) { image_.put_u16(offset_ + kCarPower, v); return *this; }
CarWriter& CarWriter::pitstops_done(std::uint8_t v) { image_.put_u8(offset_ + kCarPitstops, v); return *this; }
CarWriter& CarWriter::sh_percentage(std::uint8_t v) { image_.put_u8(offset_ + kCarSh, v); return *this; }
// The checked at() throws for a control outside 0 to 3; a negative one becomes a huge index and
// throws as well.
CarWriter& CarWriter::lsz_percent(int control, std::uint8_t v) {
    image_.put_u8(offset_ + kCarLsz.at(static_cast<std::size_t>(control)), v);
    return *this;
}
CarWriter& CarWriter::max_lock_raw(std::uint8_t v) { image_.put_u8(offset_ + kCarMaxLock, v); return *this; }
CarWriter& CarWriter::rwcs_percent(std::uint8_t v) { image_.put_u8(offset_ + kCarRwcs, v); return *this; }
CarWriter& CarWriter::race_position_x2(std::uint8_t v) { image_.put_u8(offset_ + kCarRacePos, v); return *this; }

// ---- setup store ----------------------------------------------------------

SetupRecordWriter& SetupRecordWriter::leading_pair(std::uint8_t a, std::uint8_t b) {
    image_.put_u8(offset_, a).put_u8(offset_ + 1, b);
    return *this;
}
// Fills bytes 2 to 7 of the record. Values past the sixth are ignored, and a shorter list leaves
// the remaining bytes as they were.
SetupRecordWriter& SetupRecordWriter::row_of_six(const std::vector<std::uint8_t>& six) {
    for (std::size_t i = 0; i < six.size() && i < 6; ++i) image_.put_u8(offset_ + 2 + i, six[i]);
    return *this;
}
SetupRecordWriter& SetupRecordWriter::rear_front_balance(std::uint8_t v) {
    image_.put_u8(offset_ + 9, v);
    return *this;
}
// The count is stored as given, not taken from the list, so a test can make the two disagree. The
// list fills bytes 12 to 15 at most; byte 11 is left alone.
SetupRecordWriter& SetupRecordWriter::pit_stops(std::uint8_t count, const std::vector<std::uint8_t>& p) {
    image_.put_u8(offset_ + 10, count);
    for (std::size_t i = 0; i < p.size() && i < 4; ++i) image_.put_u8(offset_ + 12 + i, p[i]);
    return *this;
}
// Four wheels to a row, from byte 16: row 6, wheel 3 is byte 16 + 24 + 3 = 43, the last before the
// anti-roll bar words at 44. Neither index is checked.
SetupRecordWriter& SetupRecordWriter::wheel(int row, int wheel, std::uint8_t v) {
    image_.put_u8(offset_ + 16 + 4 * static_cast<std::size_t>(row) + static_cast<std::size_t>(wheel), v);
    return *this;
}
// The rear value lies before the front one in the record, the reverse of the parameters.
SetupRecordWriter& SetupRecordWriter::arb_indices(std::uint16_t front, std::uint16_t rear) {
    image_.put_u16(offset_ + 46, front).put_u16(offset_ + 44, rear);
    return *this;
}
SetupRecordWriter& SetupRecordWriter::lmh_setting(std::uint8_t v) { image_.put_u8(offset_ + 48, v); return *this; }
SetupRecordWriter& SetupRecordWriter::tyre_type(std::uint8_t v) { image_.put_u8(offset_ + 50, v); return *this; }
// Count at 51 and up to four values at 52 to 55, which end the 56-byte record: a fifth would run
// into the next one, hence the limit.
SetupRecordWriter& SetupRecordWriter::auto_pit_stops(std::uint8_t count,
                                                     const std::vector<std::uint8_t>& p) {
    image_.put_u8(offset_ + 51, count);
    for (std::size_t i = 0; i < p.size() && i < 4; ++i) image_.put_u8(offset_ + 52 + i, p[i]);
    return *this;
}

SetupSlotWriter& SetupSlotWriter::selected_setup(std::uint8_t v) { image_.put_u8(offset_, v); return *this; }
SetupSlotWriter& SetupSlotWriter::auto_pit(std::uint8_t v) { image_.put_u8(offset_ + 1, v); return *this; }
SetupSlotWriter& SetupSlotWriter::two_setups_only(std::uint8_t v) { image_.put_u8(offset_ + 2, v); return *this; }
// Four bytes of slot head, then records of 56 bytes. Record 3 starts at 4 + 168 = 172 and ends at
// 228, where the next track's slot begins, so n must stay within 0 to 3.
SetupRecordWriter SetupSlotWriter::record(int n) {
    return SetupRecordWriter(image_, offset_ + 4 + 56 * static_cast<std::size_t>(n));
}

// ---- image ----------------------------------------------------------------

ImageBuilder::ImageBuilder(Release release, std::size_t length) : release_(release), bytes_(length, 0) {}

// Every field write ends up here. A byte past the end of the image is dropped without an error and
// the image never grows, so that the same calls work on an image cut short; a field missing from a
// test image may mean a length too small.
ImageBuilder& ImageBuilder::put_u8(std::size_t offset, std::uint8_t v) {
    if (offset < bytes_.size()) bytes_[offset] = v;
    return *this;
}
// Low byte first, whatever the host's byte order: 0x0E10 is stored as 10 0E. At the very end of
// the image the low byte may be kept and the high one dropped.
ImageBuilder& ImageBuilder::put_u16(std::size_t offset, std::uint16_t v) {
    put_u8(offset, static_cast<std::uint8_t>(v));
    return put_u8(offset + 1, static_cast<std::uint8_t>(v >> 8));
}
ImageBuilder& ImageBuilder::put_u32(std::size_t offset, std::uint32_t v) {
    put_u16(offset, static_cast<std::uint16_t>(v));
    return put_u16(offset + 2, static_cast<std::uint16_t>(v >> 16));
}
// Writes the full width, so a shorter text clears what an older, longer one left behind. A text as
// long as the width or longer is cut there and has no zero after it.
ImageBuilder& ImageBuilder::put_text(std::size_t offset, std::size_t width, std::string_view text) {
    for (std::size_t i = 0; i < width; ++i) {
        put_u8(offset + i, i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
    return *this;
}

ImageBuilder& ImageBuilder::track_index(std::int32_t v) { return put_u32(kTrackIndexAt, static_cast<std::uint32_t>(v)); }
ImageBuilder& ImageBuilder::race_type(std::int32_t v) { return put_u32(kRaceTypeAt, static_cast<std::uint32_t>(v)); }
ImageBuilder& ImageBuilder::level(std::uint16_t v) { return put_u16(kLevelAt, v); }
ImageBuilder& ImageBuilder::level_variant(std::uint16_t v) { return put_u16(kLevelVariantAt, v); }
ImageBuilder& ImageBuilder::race_distance_percent(std::uint16_t v) { return put_u16(kRaceDistanceAt, v); }
ImageBuilder& ImageBuilder::weather_custom(std::uint8_t v) { return put_u8(kWeatherCustomAt, v); }
ImageBuilder& ImageBuilder::rain_probability(std::uint8_t v) { return put_u8(kRainAt, v); }
ImageBuilder& ImageBuilder::frame_rate_divisor(std::uint32_t v) { return put_u32(kFrameRateAt, v); }
ImageBuilder& ImageBuilder::car_number(int car_id, std::uint8_t v) {
    return put_u8(kCarNumbersAt + static_cast<std::size_t>(car_id), v);
}
// The car id is the index, with no 1 taken off: id 7 is at 81520 + 168 = 81688. Entries 0 to 22
// fill the table exactly up to the team names at 82072.
ImageBuilder& ImageBuilder::driver_name(int car_id, std::string_view name) {
    return put_text(kDriverNamesAt + 24 * static_cast<std::size_t>(car_id), 24, name);
}
ImageBuilder& ImageBuilder::team_name(int team, std::string_view name) {
    return put_text(kTeamNamesAt + 13 * static_cast<std::size_t>(team), 13, name);
}
ImageBuilder& ImageBuilder::engine_name(int team, std::string_view name) {
    return put_text(kEngineNamesAt + 13 * static_cast<std::size_t>(team), 13, name);
}
ImageBuilder& ImageBuilder::hotlap_flag(std::uint8_t v) { return put_u8(kHotlapFlagAt, v); }
ImageBuilder& ImageBuilder::race_laps_total(std::uint16_t v) { return put_u16(kRaceLapsTotalAt, v); }
ImageBuilder& ImageBuilder::race_laps_done(std::uint16_t v) { return put_u16(kRaceLapsDoneAt, v); }
ImageBuilder& ImageBuilder::session_time_left(std::uint16_t v) { return put_u16(kSessionTimeLeftAt, v); }
ImageBuilder& ImageBuilder::session_minutes(std::uint16_t v) { return put_u16(kSessionMinutesAt, v); }
ImageBuilder& ImageBuilder::session_mode(std::uint8_t v) { return put_u8(kSessionModeAt, v); }
ImageBuilder& ImageBuilder::session_started(std::uint8_t v) { return put_u8(kSessionStartedAt, v); }
ImageBuilder& ImageBuilder::fastest_lap_order(int index, std::uint8_t b) {
    return put_u8(kFastestLapOrderAt + static_cast<std::size_t>(index), b);
}
ImageBuilder& ImageBuilder::grid_order(int index, std::uint8_t b) {
    return put_u8(kGridOrderAt + static_cast<std::size_t>(index), b);
}
ImageBuilder& ImageBuilder::qualifying_time(int car_id, std::uint32_t ms) {
    return put_u32(kQualifyingTimesAt + 4 * static_cast<std::size_t>(car_id), ms);
}
// Ids start at 1 here. Id 0 would fall on 83522 to 83525, which are the last four entries of a
// 22-car grid order.
ImageBuilder& ImageBuilder::race_time(int car_id, std::uint32_t ms) {
    return put_u32(kRaceTimesAt + 4 * static_cast<std::size_t>(car_id), ms);
}
ImageBuilder& ImageBuilder::aids_available(std::uint16_t v) { return put_u16(kAidsAvailableAt, v); }

// Any block number but 0 is taken as block 1.
std::size_t ImageBuilder::block_start(int block) const {
    if (block == 0) return kBlock0;
    return release_ == Release::v100 ? kBlock1_100 : kBlock1_113;
}
ImageBuilder& ImageBuilder::player_car_ref(int block, std::int32_t v) {
    return put_u32(block_start(block) + 8, static_cast<std::uint32_t>(v));
}
ImageBuilder& ImageBuilder::aids_enabled(int block, std::uint16_t v) {
    return put_u16(block_start(block) + 156, v);
}
// Records are 932 bytes each, counted from 0 by their place in the block; the car id is a field
// inside the record and need not match that place.
CarWriter ImageBuilder::car(int block, int record) {
    return CarWriter(*this, block_start(block) + 10732 + 932 * static_cast<std::size_t>(record));
}

// Car ids count from 1, tracks from 0. Car 7 on track 12 is at 588 + 3652 * 6 + 228 * 12 = 25236.
// The sum is signed so that an offset before the image shows as negative and throws; unsigned, it
// would wrap to a huge one and the writes would be dropped unseen.
SetupSlotWriter ImageBuilder::setup_slot(int car_id, int track) {
    const auto offset = 588 + 3652 * (static_cast<std::int64_t>(car_id) - 1) + 228 * std::int64_t{track};
    if (offset < 0) throw std::out_of_range("setup slot before the image");
    return SetupSlotWriter(*this, static_cast<std::size_t>(offset));
}

std::size_t ImageBuilder::log_head() const { return release_ == Release::v100 ? kLogHead100 : kLogHead113; }
// Reads the hotlap flag from the image itself, so hotlap_flag must be set before any sample is
// written. In a hotlap the samples follow the two header words directly, hence the 8.
std::size_t ImageBuilder::first_sample() const {
    const bool hotlap = kHotlapFlagAt < bytes_.size() && bytes_[kHotlapFlagAt] != 0;
    if (hotlap) return log_head() + 8;
    return release_ == Release::v100 ? kSavedGameSamples100 : kSavedGameSamples113;
}
// Only the words are written, the samples are not touched. Their difference is the log's length in
// bytes, which board_hotlap divides by 7 to count the samples.
ImageBuilder& ImageBuilder::log_header(std::uint32_t log_begin, std::uint32_t log_end) {
    return put_u32(log_head(), log_begin).put_u32(log_head() + 4, log_end);
}
// A sample has seven bytes and the aid bits are its second: those of sample 3 are 22 bytes after
// the first sample's start.
ImageBuilder& ImageBuilder::sample_aid_bits(std::size_t sample, std::uint8_t bits) {
    return put_u8(first_sample() + 7 * sample + 1, bits);
}

// ---- compressor -----------------------------------------------------------

Bytes pack_body(const Bytes& image) {
    // The limits follow from the 16-bit back reference: 13 bits of distance less one reach 8192
    // back, 3 bits of length less three give 3 to 10. The chain limit only bounds the search time;
    // a smaller one packs less tightly but still correctly.
    constexpr std::size_t kWindow = 8192, kMinMatch = 3, kMaxMatch = 10, kMaxChain = 256;
    constexpr std::size_t kHashSize = 1 << 15;
    // Hash chains over positions: head has the newest position for each hash, previous the next
    // older one with the same hash, and -1 ends a chain.
    std::vector<std::int64_t> head(kHashSize, -1);
    std::vector<std::int64_t> previous(image.size(), -1);
    // Reads three bytes, so it may be called only where three remain. Different triples may share
    // a hash; that does no harm, as candidates are compared byte by byte below.
    auto hash_at = [&](std::size_t i) {
        return ((image[i] * 2654435761u) ^ (image[i + 1] * 40503u) ^ (image[i + 2] * 97u)) % kHashSize;
    };
    // Positions must go in rising order, each once: the search relies on a chain running from near
    // to far. The last two positions of the image start no triple and are left out.
    auto insert = [&](std::size_t i) {
        if (i + kMinMatch > image.size()) return;
        const std::size_t h = hash_at(i);
        previous[i] = head[h];
        head[h] = static_cast<std::int64_t>(i);
    };

    Bytes out;
    std::size_t flag_at = 0;
    // Starting as a full group makes the first item open a new one.
    int items_in_group = 8;
    // Call this before writing the item's own bytes. For every eighth item it first reserves a
    // flag byte, whose bits, lowest first, are then set for back references and left 0 for
    // literals. The flag is kept as an index, since a pointer into the output would not survive
    // its growth.
    auto begin_item = [&](bool backref) {
        if (items_in_group == 8) {
            flag_at = out.size();
            out.push_back(0);
            items_in_group = 0;
        }
        if (backref) out[flag_at] = static_cast<std::uint8_t>(out[flag_at] | (1u << items_in_group));
        ++items_in_group;
    };

    std::size_t pos = 0;
    while (pos < image.size()) {
        std::size_t best_length = 0, best_distance = 0;
        if (pos + kMinMatch <= image.size()) {
            // Near the end a match may not be longer than what is left of the image.
            const std::size_t limit = std::min(kMaxMatch, image.size() - pos);
            std::int64_t candidate = head[hash_at(pos)];
            for (std::size_t chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
                const auto c = static_cast<std::size_t>(candidate);
                // Older candidates lie farther back still, so the search can stop at the first one
                // outside the window.
                if (pos - c > kWindow) break;
                std::size_t length = 0;
                // Compared byte by byte, so a match may run into what it copies.
                while (length < limit && image[c + length] == image[pos + length]) ++length;
                // Strictly longer, so among equal matches the nearest stays.
                if (length > best_length) {
                    best_length = length;
                    best_distance = pos - c;
                    if (length == limit) break;
                }
                candidate = previous[c];
            }
        }
        // Matches of one or two bytes, possible when hashes collide, have no code and go out as
        // literals.
        if (best_length >= kMinMatch) {
            begin_item(true);
            // Length 5 at distance 1 gives (2 << 13) | 0 = 0x4000, written as 00 40; length 10 at
            // distance 8192 gives 0xFFFF. Twelve equal bytes become five: flag 02, a literal, 00
            // E0 for the next ten, and a last literal.
            const auto v = static_cast<std::uint16_t>(((best_length - 3) << 13) | (best_distance - 1));
            out.push_back(static_cast<std::uint8_t>(v));
            out.push_back(static_cast<std::uint8_t>(v >> 8));
            // The positions inside the match go in too, or later matches could not start there.
            for (std::size_t i = 0; i < best_length; ++i) insert(pos + i);
            pos += best_length;
        } else {
            begin_item(false);
            out.push_back(image[pos]);
            insert(pos);
            ++pos;
        }
    }
    // There is no end mark: unused bits of the last flag byte stay 0, and an empty image gives an
    // empty body.
    return out;
}

// ---- file -----------------------------------------------------------------

Sums checksum_of(const Bytes& bytes) {
    // Both sums are kept to 16 bits. The plain sum ignores the order of the bytes and the rotating
    // one does not: 01 02 gives 3 and 10, 02 01 gives 3 and 17.
    std::uint32_t sum = 0, rotating = 0;
    for (const std::uint8_t b : bytes) {
        sum = (sum + b) & 0xFFFF;
        // Turns the 16-bit value left by three, the top three bits coming back at the bottom,
        // before adding the byte. The mask also removes what the shift pushed above bit 15.
        rotating = (((rotating << 3) | (rotating >> 13)) + b) & 0xFFFF;
    }
    return {static_cast<std::uint16_t>(sum), static_cast<std::uint16_t>(rotating)};
}

Bytes make_file_from_body(std::uint8_t kind_byte, const Bytes& body, Trailer trailer, std::uint32_t magic) {
    // A header of 32 bytes: the magic number, low byte first, the kind at byte 4, and zeros for
    // the rest.
    Bytes file(32 + body.size(), 0);
    for (int i = 0; i < 4; ++i) file[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(magic >> (8 * i));
    file[4] = kind_byte;
    std::copy(body.begin(), body.end(), file.begin() + 32);
    // The sums cover header and body, so they must be taken before the trailer is appended and
    // after the last change to either.
    Sums sums = checksum_of(file);
    // One flipped bit is enough to make the trailer wrong. The plain sum stays right, so only a
    // reader that compares the rotating sum notices.
    if (trailer == Trailer::wrong) sums.rotating_sum = static_cast<std::uint16_t>(sums.rotating_sum ^ 0x0100);
    file.push_back(static_cast<std::uint8_t>(sums.byte_sum));
    file.push_back(static_cast<std::uint8_t>(sums.byte_sum >> 8));
    file.push_back(static_cast<std::uint8_t>(sums.rotating_sum));
    file.push_back(static_cast<std::uint8_t>(sums.rotating_sum >> 8));
    return file;
}

// Packing and the packed bit in the kind byte go together here; a test that needs them to disagree
// calls make_file_from_body itself.
Bytes make_file(std::uint8_t kind, const Bytes& image, bool packed, Trailer trailer) {
    return packed ? make_file_from_body(static_cast<std::uint8_t>(kind | kPacked), pack_body(image), trailer)
                  : make_file_from_body(kind, image, trailer);
}

// ---- realistic images -----------------------------------------------------

namespace {

constexpr std::array<const char*, 11> kTeams = {"Redline", "Azure GP", "Falcon", "Meridian", "Northwind",
                                                "Corsa",   "Vantage",  "Kestrel", "Solano",   "Tidewater",
                                                "Granite"};
constexpr std::array<const char*, 11> kEngines = {"V10 Alto", "Brava V10", "Cielo", "Dynamo", "Eclipse",
                                                  "Fortis",   "Gallant",   "Helix", "Ignis",  "Jovian",
                                                  "Kinetic"};
constexpr std::array<const char*, 22> kDrivers = {
    "Ann Ashdown",   "Ben Brightwater", "Cara Castell", "Dan Dunmore",  "Eva Eastfield", "Finn Fairley",
    "Gia Greystone", "Hal Hartwell",    "Ida Ingleby",  "Jon Jessop",   "Kim Kettering", "Leo Linwood",
    "Mia Marlowe",   "Ned Northcott",   "Oda Oakridge", "Per Penrose",  "Quin Quarry",   "Rae Redfern",
    "Sol Stanwick",  "Tia Thornbury",   "Uma Upfield",  "Vic Westmore"};

// Writes all 22 cars into both blocks, so it must run before a caller sets the player's own
// values. Most values step with the record number, so that a reader taking the wrong car gets a
// different figure.
void fill_field(ImageBuilder& b, bool hotlap) {
    for (int team = 0; team < 11; ++team) b.team_name(team, kTeams[team]).engine_name(team, kEngines[team]);
    for (int id = 1; id <= 22; ++id) {
        // Number 13 is left out: id 12 has number 12, id 13 has 14 and id 22 has 23.
        b.car_number(id, static_cast<std::uint8_t>(id + (id > 12 ? 1 : 0)));
        b.driver_name(id, kDrivers[static_cast<std::size_t>(id - 1)]);
    }
    for (int block = 0; block < 2; ++block) {
        for (int k = 0; k < 22; ++k) {
            const int id = k + 1;
            CarWriter car = b.car(block, k);
            car.car_id(static_cast<std::uint8_t>(id))
                .fuel_x64(static_cast<std::uint16_t>(1200 + 37 * k))
                .weight_lb(static_cast<std::uint16_t>(1320 + k))
                .power_raw(static_cast<std::uint16_t>(15500 + 97 * k))
                .fastest_lap_times(static_cast<std::uint32_t>(27000 + 41 * k),
                                   static_cast<std::uint32_t>(58000 + 53 * k),
                                   static_cast<std::uint32_t>(88000 + 67 * k))
                .lap_times_a(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu)
                .race_position_x2(static_cast<std::uint8_t>(2 * k))
                .lap_counter(static_cast<std::uint8_t>(hotlap ? 2 : 31));
        }
    }
}

// Fills all four records of the slot with values that differ by record, so a test can tell which
// one was read. The head selects 1.
void fill_setup(ImageBuilder& b, int car_id, int track) {
    SetupSlotWriter slot = b.setup_slot(car_id, track);
    slot.selected_setup(1).auto_pit(0).two_setups_only(0);
    for (int n = 0; n < 4; ++n) {
        SetupRecordWriter r = slot.record(n);
        r.leading_pair(static_cast<std::uint8_t>(12 + n), static_cast<std::uint8_t>(9 + n))
            .row_of_six({20, 18, 14, 11, 9, 6})
            .rear_front_balance(static_cast<std::uint8_t>(20 + 8 * n))
            .pit_stops(2, {35, 70})
            .arb_indices(static_cast<std::uint16_t>(4 + n), static_cast<std::uint16_t>(3))
            .lmh_setting(static_cast<std::uint8_t>(n % 3))
            .tyre_type(0)
            .auto_pit_stops(1, {50});
        // Indexed by row, then wheel, as SetupRecordWriter::wheel expects.
        const std::uint8_t rows[7][4] = {{5, 5, 7, 7},     {14, 14, 12, 12}, {9, 9, 8, 8}, {3, 3, 4, 4},
                                         {11, 11, 10, 10}, {45, 45, 52, 52}, {117, 117, 120, 120}};
        for (int row = 0; row < 7; ++row)
            for (int w = 0; w < 4; ++w) r.wheel(row, w, rows[row][w]);
    }
}

}  // namespace

ImageBuilder realistic_hotlap(Release release) {
    constexpr std::uint32_t kSamples = 1800;  // a lap and a half at 20 samples per second
    // The length has to reach past the last sample, since writes beyond the image are dropped:
    // 1800 samples take 12600 bytes after this offset.
    const std::size_t first = release == Release::v100 ? kHotlap100LogSamples : kHotlap113LogSamples;
    // A 1.13 hotlap keeps more after its log; a 1.00 hotlap ends with it.
    const std::size_t length = first + 7 * kSamples + (release == Release::v100 ? 0 : 1024);
    ImageBuilder b(release, length);
    b.track_index(12).race_type(1).level(3).level_variant(0).race_distance_percent(100)
        .weather_custom(0).rain_probability(0).frame_rate_divisor(8).hotlap_flag(1)
        .race_laps_total(1).race_laps_done(0).session_minutes(60).session_time_left(0x0E10)
        .session_mode(0x00).session_started(1).aids_available(0x033F);
    fill_field(b, true);
    // Record 6 holds car id 7, as fill_field numbers the records from 0 and the ids from 1. The id
    // byte 0x47 is that 7 with a higher bit set; field_car takes the id from the low six bits.
    b.player_car(0, 6).player_car(1, 6);
    b.car(0, 6).car_id(0x47).lap_times_a(31204, 70118, 105337);
    b.car(1, 6).car_id(0x47).controller_modes(0xF5).assist_flags(0).tyre_compound(0)
        .sh_percentage(0).lsz_percent(0, 0).lsz_percent(1, 25).lsz_percent(2, 40).lsz_percent(3, 60)
        .max_lock_raw(64).rwcs_percent(0).pitstops_done(0);
    // 0x0003 is aids F1 and F2 by the table kAidEnabledBits further down.
    b.aids_enabled(0, 0x0003).aids_enabled(1, 0x0003);
    // The start is just a base; the end less the start is 12600 bytes, or 1800 samples.
    b.log_header(0x00100000, 0x00100000 + 7 * kSamples);
    for (std::size_t s = 0; s < kSamples; ++s) {
        // Every logged aid's bit set, but auto brake's clear for a few samples under braking.
        const std::uint8_t bits = (s % 300) < 4 ? 0x79 : 0xF9;
        // The sample's first byte takes the low eight bits of its number, so it repeats every 256
        // samples.
        b.sample_aid_bits(s, bits).put_u8(b.first_sample() + 7 * s, static_cast<std::uint8_t>(s));
    }
    // The slot of the player's id and of the track set above. A caller that changes the track
    // afterwards leaves this setup under track 12.
    fill_setup(b, 7, 12);
    return b;
}

ImageBuilder realistic_saved_game(Release release) {
    ImageBuilder b(release, release == Release::v100 ? kSavedGame100Length : kSavedGame113Length);
    b.track_index(14).race_type(3).level(4).level_variant(1).race_distance_percent(50)
        .weather_custom(1).rain_probability(30).frame_rate_divisor(10).hotlap_flag(0)
        .race_laps_total(34).race_laps_done(12).session_minutes(0).session_time_left(0)
        .session_mode(0x80).session_started(1).aids_available(0x033F);
    fill_field(b, false);
    b.player_car(0, 2);
    // Id 3 again sits in the record one below it, with 0x80 set in its id byte. Position 8 is
    // fifth place, (5 - 1) * 2, and lap counter 13 goes with the 12 laps done above.
    b.car(0, 2).car_id(0x83).controller_modes(0x0F).assist_flags(0x20).tyre_compound(1)
        .sh_percentage(35).lsz_percent(0, 10).lsz_percent(1, 20).lsz_percent(2, 30).lsz_percent(3, 40)
        .max_lock_raw(100).rwcs_percent(15).pitstops_done(1).lap_counter(13).race_position_x2(8);
    // 0x0115 is F1, F3, F5 and F7 in kAidEnabledBits.
    b.aids_enabled(0, 0x0115);
    for (int pos = 0; pos < 22; ++pos) {
        // Shifts the order so that place and id differ, yet each car comes up once: place 0 is id
        // 6, place 16 id 22, place 17 id 1 and place 19 id 3, the player's.
        const int id = (pos + 5) % 22 + 1;
        // The orders hold the same byte as the car's record, so the player's has its high bit here
        // too.
        const std::uint8_t byte = static_cast<std::uint8_t>(id == 3 ? 0x83 : id);
        b.grid_order(pos, byte).fastest_lap_order((pos + 7) % 22, byte);
        b.qualifying_time(id, static_cast<std::uint32_t>(80500 + 211 * pos));
        b.race_time(id, static_cast<std::uint32_t>(1093000 + 1733 * pos));
    }
    for (std::size_t s = 0; s < 560; ++s) {
        // 0xF7 clears bit 0x08 in one sample only, which kAidLogBits lists for F8.
        b.sample_aid_bits(s, static_cast<std::uint8_t>(s == 400 ? 0xF7 : 0xFF));
    }
    fill_setup(b, 3, 14);
    // Must come after fill_setup, which sets this byte to 0.
    b.setup_slot(3, 14).auto_pit(1);
    return b;
}

// Sets one car's results in block 0 and in the tables outside it. Place and laps are stored in the
// game's form: fifth with 12 laps becomes 8 and 13.
ImageBuilder& ImageBuilder::field_car(int record, const FieldCarFacts& f) {
    car(0, record)
        .car_id(f.car_id_byte)
        .race_position_x2(static_cast<std::uint8_t>((f.race_position - 1) * 2))
        .lap_counter(static_cast<std::uint8_t>(f.laps_completed + 1))
        .fastest_lap_times(f.split1_ms, f.split2_ms, f.fastest_lap_ms)
        .pitstops_done(f.pit_stops)
        .tyre_compound(f.tyre);
    // The time tables are indexed by the id alone, without the high bits: 0x83 gives 3.
    const int id = f.car_id_byte & 0x3F;
    race_time(id, f.race_time_ms).qualifying_time(id, f.qualifying_time_ms);
    // Places count from 1; 0 leaves the order table as it was. The whole byte is stored, not the
    // bare id.
    if (f.grid > 0) grid_order(f.grid - 1, f.car_id_byte);
    if (f.fastest_lap_position > 0) fastest_lap_order(f.fastest_lap_position - 1, f.car_id_byte);
    return *this;
}

void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that did not open fails the write too, so this one check reports both.
    if (!out) throw std::runtime_error("cannot write " + path);
}

// ---- Hotlaps for the board ---------------------------------------------------

namespace {

// Aids F1 to F8: their bits in the enabled word, and in a log sample's aid
// bits (a clear bit marks the aid as used; 0: the log has no bit for it).
constexpr std::array<std::uint16_t, 8> kAidEnabledBits = {0x0001, 0x0002, 0x0004, 0x0008,
                                                          0x0100, 0x0200, 0x0010, 0x0020};
// F5 and F6 have 0 here, so listing them as logged changes nothing in the samples.
constexpr std::array<std::uint8_t, 8> kAidLogBits = {0x80, 0x40, 0x20, 0x10, 0x00, 0x00, 0x01, 0x08};

// Each byte is widened before its shift; as a plain int, a high byte of 0x80 or more would be
// shifted into the sign. Reading past the end throws.
std::uint32_t u32_at(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes.at(offset)) | static_cast<std::uint32_t>(bytes.at(offset + 1)) << 8 |
           static_cast<std::uint32_t>(bytes.at(offset + 2)) << 16 | static_cast<std::uint32_t>(bytes.at(offset + 3)) << 24;
}

}  // namespace

// Starts from the realistic hotlap and replaces what a lap board compares: track, driver, times
// and aids.
ImageBuilder board_hotlap(const BoardLap& lap) {
    ImageBuilder b = realistic_hotlap(lap.release);
    b.track_index(lap.track).driver_name(7, lap.driver);  // the player's car has id 7
    b.car(0, 6).lap_times_a(lap.split1, lap.split2, lap.lap);
    std::uint16_t enabled = 0;
    // Aids count from 1, and at() throws for 0 or for anything above 8.
    for (const int aid : lap.aids_on) enabled = static_cast<std::uint16_t>(enabled | kAidEnabledBits.at(aid - 1));
    b.aids_enabled(0, enabled).aids_enabled(1, enabled);
    // F1 and F3 logged give 0x80 | 0x20 = 0xA0, so a marked sample becomes 0x5F.
    std::uint8_t marks = 0;
    for (const int aid : lap.aids_logged) marks = static_cast<std::uint8_t>(marks | kAidLogBits.at(aid - 1));
    // The log's length from its header words: the end and the start of its samples.
    const std::size_t samples = (u32_at(b.bytes(), b.log_head() + 4) - u32_at(b.bytes(), b.log_head())) / 7;
    // Every sample is rewritten, which also removes the F1 marks that realistic_hotlap put there;
    // with nothing logged, all are 0xFF.
    for (std::size_t s = 0; s < samples; ++s) {
        // The marked aids' bits clear for a few samples in every 300.
        b.sample_aid_bits(s, static_cast<std::uint8_t>((s % 300) < 4 ? 0xFF & ~marks : 0xFF));
    }
    return b;
}

}  // namespace pitwise::testing
