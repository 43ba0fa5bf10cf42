#include "dense_images.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

namespace pitwise::bench {
namespace {

using testing::Bytes;
using testing::ImageBuilder;
using testing::Release;

// Raw draws of the standard engine only (its sequence is fixed by the
// standard; the distributions' are not), so that every build makes the same
// images.
class Draws {
public:
    explicit Draws(unsigned seed) : engine_(seed) {}
    unsigned below(unsigned n) { return static_cast<unsigned>(engine_() % n); }
    double unit() { return static_cast<double>(engine_()) / 4294967296.0; }
    bool chance(double p) { return unit() < p; }
    std::uint32_t word() { return static_cast<std::uint32_t>(engine_()); }

private:
    std::mt19937 engine_;
};

// How the state is filled, chosen so that the set packs to the shape above.
constexpr double kUnusedShare = 0.83;   // fields of a car record left at zero
constexpr unsigned kUnusedWords = 17;   // an unused span is 1 to 17 four-byte words
constexpr double kVectorShare = 0.24;   // of the other fields, float vectors (positions, speeds)
constexpr unsigned kVectorsMax = 8;     // a field holds 1 to 8 three-float vectors
constexpr double kSharedShare = 0.19;   // fields with one value for every car of a block
constexpr double kCarSetupChange = 0.18;     // a car's setup byte differs from the track's default
constexpr double kRecordSetupChange = 0.18;  // a byte of records 1 to 3 differs from record 0

// ---- car records ----------------------------------------------------------

constexpr std::size_t kCarRecordLength = 932;

enum class Field : std::uint8_t { unused, flag, counter, time, vectors, ratio, word };

struct FieldSpan {
    std::size_t offset;
    std::size_t width;
    Field kind;
    bool shared;
};

// The layout of a car record's state, the same for every record: one fixed
// draw, as a game's struct is fixed.
std::vector<FieldSpan> car_record_layout() {
    Draws draw(kCarRecordLength);
    std::vector<FieldSpan> layout;
    for (std::size_t at = 0; at < kCarRecordLength;) {
        Field kind;
        std::size_t width;
        if (draw.chance(kUnusedShare)) {
            kind = Field::unused;
            width = 4 * (1 + draw.below(kUnusedWords));
        } else if (draw.chance(kVectorShare)) {
            kind = Field::vectors;
            width = 12 * (1 + draw.below(kVectorsMax));
        } else {
            const double u = draw.unit();
            kind = u < 0.3 ? Field::flag : u < 0.55 ? Field::counter : u < 0.7 ? Field::time : u < 0.85 ? Field::ratio
                                                                                                   : Field::word;
            width = kind == Field::flag ? 1 : kind == Field::counter || kind == Field::word ? 2 : 4;
        }
        width = std::min(width, kCarRecordLength - at);
        layout.push_back({at, width, kind, draw.chance(kSharedShare)});
        at += width;
    }
    return layout;
}

constexpr std::size_t kWidest = 12 * kVectorsMax;

// The bytes of one field's value, little-endian as the game stores them.
std::array<std::uint8_t, kWidest> field_value(const FieldSpan& field, Draws& draw) {
    std::array<std::uint8_t, kWidest> v{};
    const auto put = [&](std::size_t at, const auto& value) { std::memcpy(v.data() + at, &value, sizeof value); };
    switch (field.kind) {
        case Field::unused:
            break;
        case Field::flag:
            v[0] = static_cast<std::uint8_t>(draw.below(3) == 0 ? 0 : 1 + draw.below(3));
            break;
        case Field::counter:
            put(0, static_cast<std::uint16_t>(draw.below(600)));
            break;
        case Field::word:
            put(0, static_cast<std::uint16_t>(draw.word()));
            break;
        case Field::time:
            put(0, static_cast<std::uint32_t>(20000 + draw.below(180000)));
            break;
        case Field::vectors:  // coordinates within a circuit, in metres
            for (std::size_t i = 0; 4 * (i + 1) <= field.width; ++i) {
                put(4 * i, static_cast<float>((draw.unit() * 2 - 1) * 3000));
            }
            break;
        case Field::ratio:
            put(0, static_cast<float>(draw.unit()));
            break;
    }
    return v;
}

// Fills the state of every car record of a block, writing only bytes that
// the builder left at zero, so that the fields the report reads keep their
// values.
void fill_car_block(ImageBuilder& b, const Bytes& before, int block, Draws& draw) {
    const std::vector<FieldSpan> layout = car_record_layout();
    std::vector<std::array<std::uint8_t, kWidest>> shared;
    for (const FieldSpan& field : layout) shared.push_back(field_value(field, draw));
    for (int record = 0; record < 22; ++record) {
        const std::size_t base = b.car(block, record).offset();
        for (std::size_t i = 0; i < layout.size(); ++i) {
            const FieldSpan& field = layout[i];
            if (field.kind == Field::unused) continue;
            const auto value = field.shared ? shared[i] : field_value(field, draw);
            for (std::size_t k = 0; k < field.width; ++k) {
                const std::size_t at = base + field.offset + k;
                if (before[at] == 0) b.put_u8(at, value[k]);
            }
        }
    }
}

// ---- setup store ----------------------------------------------------------

struct Setup {
    std::uint8_t leading[2];
    std::uint8_t six[6];
    std::uint8_t balance;
    std::uint8_t stops;
    std::uint8_t stop_percents[3];
    std::uint8_t wheel_rows[7][2];  // front and rear value of each row
    std::uint8_t arb[2];
    std::uint8_t lmh;
    std::uint8_t tyre;
    std::uint8_t auto_stops;
    std::uint8_t auto_percents[2];
};

Setup random_setup(Draws& draw) {
    Setup s{};
    s.leading[0] = static_cast<std::uint8_t>(5 + draw.below(15));
    s.leading[1] = static_cast<std::uint8_t>(5 + draw.below(15));
    unsigned gear = 40 + draw.below(10);
    for (std::uint8_t& g : s.six) {
        g = static_cast<std::uint8_t>(gear);
        gear -= 3 + draw.below(5);
    }
    s.balance = static_cast<std::uint8_t>(draw.below(40));
    s.stops = static_cast<std::uint8_t>(1 + draw.below(3));
    unsigned at = 10;
    for (std::uint8_t& p : s.stop_percents) {
        at += 10 + draw.below(25);
        p = static_cast<std::uint8_t>(at);
    }
    for (auto& row : s.wheel_rows) {
        row[0] = static_cast<std::uint8_t>(1 + draw.below(60));
        row[1] = static_cast<std::uint8_t>(1 + draw.below(60));
    }
    s.arb[0] = static_cast<std::uint8_t>(draw.below(11));
    s.arb[1] = static_cast<std::uint8_t>(draw.below(11));
    s.lmh = static_cast<std::uint8_t>(draw.below(3));
    s.tyre = static_cast<std::uint8_t>(draw.below(4));
    s.auto_stops = static_cast<std::uint8_t>(1 + draw.below(2));
    s.auto_percents[0] = static_cast<std::uint8_t>(30 + draw.below(20));
    s.auto_percents[1] = static_cast<std::uint8_t>(60 + draw.below(20));
    return s;
}

// `s` with each of its numbers drawn afresh with probability `p`.
Setup varied(Setup s, Draws& draw, double p) {
    const Setup fresh = random_setup(draw);
    auto* to = reinterpret_cast<std::uint8_t*>(&s);
    const auto* from = reinterpret_cast<const std::uint8_t*>(&fresh);
    for (std::size_t i = 0; i < sizeof s; ++i) {
        if (draw.chance(p)) to[i] = from[i];
    }
    return s;
}

void write_setup(testing::SetupRecordWriter record, const Setup& s) {
    record.leading_pair(s.leading[0], s.leading[1])
        .row_of_six({s.six, s.six + 6})
        .rear_front_balance(s.balance)
        .pit_stops(s.stops, {s.stop_percents, s.stop_percents + s.stops})
        .arb_indices(s.arb[0], s.arb[1])
        .lmh_setting(s.lmh)
        .tyre_type(s.tyre)
        .auto_pit_stops(s.auto_stops, {s.auto_percents, s.auto_percents + s.auto_stops});
    for (int row = 0; row < 7; ++row) {
        record.wheel(row, 0, s.wheel_rows[row][0]).wheel(row, 1, s.wheel_rows[row][0]);
        record.wheel(row, 2, s.wheel_rows[row][1]).wheel(row, 3, s.wheel_rows[row][1]);
    }
}

bool all_zero(const Bytes& bytes, std::size_t at, std::size_t length) {
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + length), [](std::uint8_t x) { return x == 0; });
}

// Every slot the builder left empty: each car's setups for a track vary the
// track's default, and a slot's four records vary its first.
void fill_setup_store(ImageBuilder& b, Draws& draw) {
    constexpr std::size_t kSlotLength = 228;
    std::vector<Setup> defaults;
    for (int track = 0; track < 16; ++track) defaults.push_back(random_setup(draw));
    for (int car_id = 1; car_id <= 22; ++car_id) {
        for (int track = 0; track < 16; ++track) {
            testing::SetupSlotWriter slot = b.setup_slot(car_id, track);
            if (!all_zero(b.bytes(), slot.offset(), kSlotLength)) continue;
            slot.selected_setup(static_cast<std::uint8_t>(draw.below(4)))
                .auto_pit(static_cast<std::uint8_t>(draw.below(2)))
                .two_setups_only(static_cast<std::uint8_t>(draw.below(4) == 0));
            const Setup car = varied(defaults[static_cast<std::size_t>(track)], draw, kCarSetupChange);
            for (int n = 0; n < 4; ++n) write_setup(slot.record(n), n == 0 ? car : varied(car, draw, kRecordSetupChange));
        }
    }
}

// ---- controller log -------------------------------------------------------

// Steering and throttle of every sample, moving a little from sample to
// sample, beside the builder's sample counter and aid bits.
void fill_controller_inputs(ImageBuilder& b, bool hotlap, Draws& draw) {
    constexpr std::size_t kSampleLength = 7;
    const std::size_t samples = hotlap ? 1800 : 560;
    const std::size_t first = b.first_sample();
    int steering = 128, throttle = 0;
    const auto moved = [&](int value, unsigned range) {
        int step;
        do {
            step = static_cast<int>(draw.below(2 * range + 1)) - static_cast<int>(range);
        } while (step == 0);
        return std::clamp(value + step, 1, 254);
    };
    for (std::size_t s = 0; s < samples && first + kSampleLength * (s + 1) <= b.bytes().size(); ++s) {
        steering = moved(steering, 6);
        throttle = moved(throttle, 15);
        b.put_u8(first + kSampleLength * s + 2, static_cast<std::uint8_t>(steering));
        b.put_u8(first + kSampleLength * s + 4, static_cast<std::uint8_t>(throttle));
    }
}

}  // namespace

DenseImage dense_image(bool hotlap, Release release, unsigned seed) {
    ImageBuilder b = hotlap ? testing::realistic_hotlap(release) : testing::realistic_saved_game(release);
    const Bytes before = b.bytes();
    Draws draw(seed);
    for (int block = 0; block < 2; ++block) fill_car_block(b, before, block, draw);
    fill_setup_store(b, draw);
    fill_controller_inputs(b, hotlap, draw);
    std::string name = std::string(hotlap ? "hotlap" : "saved-game") + (release == Release::v100 ? "-1.00" : "-1.13") +
                       "-seed" + std::to_string(seed);
    return {std::move(name), hotlap ? testing::kKindHotlap : testing::kKindChampionship, b.bytes()};
}

std::vector<DenseImage> dense_image_set() {
    std::vector<DenseImage> set;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        for (int kind = 0; kind < 4; ++kind) {
            set.push_back(dense_image(kind < 2, kind % 2 == 0 ? Release::v100 : Release::v113, 4 * seed + kind));
        }
    }
    return set;
}

}  // namespace pitwise::bench
