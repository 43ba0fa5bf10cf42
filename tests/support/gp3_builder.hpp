// Builder of GP3 test files: a zeroed game image with named setters for its
// fields, the body compressor, and the file writer with its checksum trailer.
//
// The builder keeps its own table of where each field lies, so that a test
// states what a byte means and a wrong offset in the tool shows as a failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pitwise::testing {

using Bytes = std::vector<std::uint8_t>;

enum class Release { v100, v113 };

// Image lengths that the release rules tie to a layout.
inline constexpr std::size_t kSavedGame100Length = 328240;  // ends with its 560 log samples
inline constexpr std::size_t kSavedGame113Length = 328768;  // 324848 + 560 * 7
inline constexpr std::size_t kHotlap100LogSamples = 276492;  // 1.00 hotlap samples start here
inline constexpr std::size_t kHotlap113LogSamples = 276844;

class ImageBuilder;

// One car of a saved game's field by what its facts mean: its record in car
// block 0, and what the tables of its car id and the order arrays hold.
struct FieldCarFacts {
    std::uint8_t car_id_byte = 1;          // player marks in bits 6 and 7
    std::uint8_t race_position = 1;        // as the report counts it, 1 up; stored as (position - 1) * 2
    std::uint8_t laps_completed = 0;       // stored as laps + 1
    std::uint32_t race_time_ms = 0;
    std::uint32_t qualifying_time_ms = 0;  // 0: no qualifying lap
    std::uint32_t fastest_lap_ms = 0xFFFFFFFF;
    std::uint32_t split1_ms = 0, split2_ms = 0;
    int grid = 0;                          // place in the grid order, 1 up; 0: not in it
    int fastest_lap_position = 0;          // place in the fastest-lap order, 1 up; 0: not in it
    std::uint8_t pit_stops = 0;
    std::uint8_t tyre = 0;
};

// Setters of one car record.
class CarWriter {
public:
    CarWriter(ImageBuilder& image, std::size_t offset) : image_(image), offset_(offset) {}
    CarWriter& car_id(std::uint8_t v);
    CarWriter& lap_times_a(std::uint32_t split1, std::uint32_t split2, std::uint32_t lap);
    CarWriter& fastest_lap_times(std::uint32_t split1, std::uint32_t split2, std::uint32_t lap);
    CarWriter& fuel_x64(std::uint16_t v);
    CarWriter& lap_counter(std::uint8_t v);
    CarWriter& assist_flags(std::uint8_t v);
    CarWriter& tyre_compound(std::uint8_t v);
    CarWriter& weight_lb(std::uint16_t v);
    CarWriter& controller_modes(std::uint8_t v);
    CarWriter& power_raw(std::uint16_t v);
    CarWriter& pitstops_done(std::uint8_t v);
    CarWriter& sh_percentage(std::uint8_t v);
    // control: 0 clutch, 1 brake, 2 throttle, 3 steering
    CarWriter& lsz_percent(int control, std::uint8_t v);
    CarWriter& max_lock_raw(std::uint8_t v);
    CarWriter& rwcs_percent(std::uint8_t v);
    CarWriter& race_position_x2(std::uint8_t v);
    std::size_t offset() const { return offset_; }

private:
    ImageBuilder& image_;
    std::size_t offset_;
};

// Setters of one setup record (56 bytes).
class SetupRecordWriter {
public:
    SetupRecordWriter(ImageBuilder& image, std::size_t offset) : image_(image), offset_(offset) {}
    SetupRecordWriter& leading_pair(std::uint8_t a, std::uint8_t b);
    SetupRecordWriter& row_of_six(const std::vector<std::uint8_t>& six);
    SetupRecordWriter& rear_front_balance(std::uint8_t v);
    SetupRecordWriter& pit_stops(std::uint8_t count, const std::vector<std::uint8_t>& percents);
    SetupRecordWriter& wheel(int row, int wheel, std::uint8_t v);
    SetupRecordWriter& arb_indices(std::uint16_t front, std::uint16_t rear);
    SetupRecordWriter& lmh_setting(std::uint8_t v);
    SetupRecordWriter& tyre_type(std::uint8_t v);
    SetupRecordWriter& auto_pit_stops(std::uint8_t count, const std::vector<std::uint8_t>& percents);
    std::size_t offset() const { return offset_; }

private:
    ImageBuilder& image_;
    std::size_t offset_;
};

// Setters of one setup slot: its head and its four records.
class SetupSlotWriter {
public:
    SetupSlotWriter(ImageBuilder& image, std::size_t offset) : image_(image), offset_(offset) {}
    SetupSlotWriter& selected_setup(std::uint8_t v);
    SetupSlotWriter& auto_pit(std::uint8_t v);
    SetupSlotWriter& two_setups_only(std::uint8_t v);
    SetupRecordWriter record(int n);
    std::size_t offset() const { return offset_; }

private:
    ImageBuilder& image_;
    std::size_t offset_;
};

class ImageBuilder {
public:
    // A zeroed image of `length` bytes laid out as `release` lays it out.
    ImageBuilder(Release release, std::size_t length);

    Bytes& bytes() { return bytes_; }
    const Bytes& bytes() const { return bytes_; }
    Release release() const { return release_; }
    void resize(std::size_t length) { bytes_.resize(length, 0); }

    // Raw little-endian writes; writes past the end are dropped, so a test
    // can shorten an image without caring which fields still fit.
    ImageBuilder& put_u8(std::size_t offset, std::uint8_t v);
    ImageBuilder& put_u16(std::size_t offset, std::uint16_t v);
    ImageBuilder& put_u32(std::size_t offset, std::uint32_t v);
    ImageBuilder& put_text(std::size_t offset, std::size_t width, std::string_view text);

    // Global fields.
    ImageBuilder& track_index(std::int32_t v);
    ImageBuilder& race_type(std::int32_t v);
    ImageBuilder& level(std::uint16_t v);
    ImageBuilder& level_variant(std::uint16_t v);
    ImageBuilder& race_distance_percent(std::uint16_t v);
    ImageBuilder& weather_custom(std::uint8_t v);
    ImageBuilder& rain_probability(std::uint8_t v);
    ImageBuilder& frame_rate_divisor(std::uint32_t v);
    ImageBuilder& car_number(int car_id, std::uint8_t v);
    ImageBuilder& driver_name(int car_id, std::string_view name);  // up to 24 bytes
    ImageBuilder& team_name(int team, std::string_view name);      // up to 13 bytes
    ImageBuilder& engine_name(int team, std::string_view name);    // up to 13 bytes
    ImageBuilder& hotlap_flag(std::uint8_t v);
    ImageBuilder& race_laps_total(std::uint16_t v);
    ImageBuilder& race_laps_done(std::uint16_t v);
    ImageBuilder& session_time_left(std::uint16_t v);
    ImageBuilder& session_minutes(std::uint16_t v);
    ImageBuilder& session_mode(std::uint8_t v);
    ImageBuilder& session_started(std::uint8_t v);
    ImageBuilder& fastest_lap_order(int index, std::uint8_t car_id_byte);
    ImageBuilder& grid_order(int index, std::uint8_t car_id_byte);
    ImageBuilder& qualifying_time(int car_id, std::uint32_t ms);
    ImageBuilder& race_time(int car_id, std::uint32_t ms);
    ImageBuilder& aids_available(std::uint16_t v);

    // Car blocks (block 1 moves with the release).
    std::size_t block_start(int block) const;
    ImageBuilder& player_car_ref(int block, std::int32_t v);
    ImageBuilder& player_car(int block, int record) { return player_car_ref(block, 4 + 932 * record); }
    ImageBuilder& aids_enabled(int block, std::uint16_t v);
    CarWriter car(int block, int record);
    // Car block 0's record `record` (0..21) and its car id's table entries
    // set to `car`. The tables are written by the car id (byte & 0x3F), as
    // the game indexes them, whatever its range.
    ImageBuilder& field_car(int record, const FieldCarFacts& car);

    // The setup store, by car id (1..22) and track (0..15).
    SetupSlotWriter setup_slot(int car_id, int track);

    // Controller log. A hotlap's header words sit at the release's log area;
    // samples follow them. A saved game's 560 samples sit at a fixed offset.
    std::size_t log_head() const;
    std::size_t first_sample() const;  // of this builder's file kind, set by hotlap_flag
    ImageBuilder& log_header(std::uint32_t log_begin, std::uint32_t log_end);
    ImageBuilder& sample_aid_bits(std::size_t sample, std::uint8_t bits);

private:
    Release release_;
    Bytes bytes_;
};

// Packs an image into the body format: greedy longest matches (3 to 10
// bytes) over the 8192-byte window, overlapping matches included.
Bytes pack_body(const Bytes& image);

// The two trailer sums over the header and stored body.
struct Sums {
    std::uint16_t byte_sum;
    std::uint16_t rotating_sum;
};
Sums checksum_of(const Bytes& header_and_body);

enum class Trailer { correct, wrong };

inline constexpr std::uint8_t kKindQuickRace = 5;
inline constexpr std::uint8_t kKindUnlimitedPractice = 6;
inline constexpr std::uint8_t kKindChampionship = 8;
inline constexpr std::uint8_t kKindHotlap = 14;
inline constexpr std::uint8_t kPacked = 0x80;

// Header (magic, kind byte), the body as given, and the trailer.
Bytes make_file_from_body(std::uint8_t kind_byte, const Bytes& body, Trailer trailer = Trailer::correct,
                          std::uint32_t magic = 0x853DA1BE);

// A whole file holding `image`, packed when `packed` is set (bit 7 of the kind byte).
Bytes make_file(std::uint8_t kind, const Bytes& image, bool packed = true,
                Trailer trailer = Trailer::correct);

// Realistic images: a started session, a player car with names, times,
// aids, controls and a setup, and a controller log that fits the release.
ImageBuilder realistic_hotlap(Release release);
ImageBuilder realistic_saved_game(Release release);

void write_file(const std::string& path, const Bytes& bytes);

// ---- Hotlaps for the board ---------------------------------------------------

// One hotlap as the board sees it. Aids are numbered 1 to 8 (F1 to F8, the
// order of the controller report).
struct BoardLap {
    Release release = Release::v113;
    std::int32_t track = 12;
    std::string driver = "Cara Castell";
    std::uint32_t split1 = 31204, split2 = 70118, lap = 105337;  // in car block 0's record of the player's car
    std::vector<int> aids_on;      // aids whose state is on (the enabled word)
    std::vector<int> aids_logged;  // aids the controller log marks as used (F5 and F6 are never logged)
};

// realistic_hotlap(lap.release) with these facts; every other aid off and
// not logged.
ImageBuilder board_hotlap(const BoardLap& lap);

}  // namespace pitwise::testing
