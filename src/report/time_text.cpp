#include "report/time_text.hpp"

#include <string_view>

#include "pitwise/facts.hpp"

namespace pitwise {

namespace {

// Digits into a TimeText's buffer, without printf: the time texts are
// written for every car of a field, and a format string costs more than the
// digits. `at` is where the next character goes.
class Digits {
public:
    explicit Digits(char* out) : out_(out) {}
    void number(std::uint32_t value) {  // no leading zeros
        char reversed[10];
        std::size_t n = 0;
        do {
            reversed[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n > 0) out_[at_++] = reversed[--n];
    }
    void padded(std::uint32_t value, int width) {  // `width` digits, leading zeros
        for (int i = width - 1; i >= 0; --i) {
            out_[at_ + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        at_ += static_cast<std::size_t>(width);
    }
    void text(std::string_view t) {
        for (const char c : t) out_[at_++] = c;
    }
    std::size_t length() const { return at_; }

private:
    char* out_;
    std::size_t at_ = 0;
};

}  // namespace

TimeText lap_time_text(std::uint32_t raw) {
    TimeText out;
    Digits d(out.chars_.data());
    if (is_time(raw)) {
        d.number(raw / 60000u);  // at most 4473: "4473:55.455" fits
        d.text(":");
        d.padded(raw % 60000u / 1000u, 2);
        d.text(".");
        d.padded(raw % 1000u, 3);
    } else {
        d.text("-:--.---");
    }
    out.length_ = d.length();
    return out;
}

TimeText race_time_text(std::uint32_t raw) {
    TimeText out;
    Digits d(out.chars_.data());
    if (is_time(raw)) {
        d.number(raw / 3600000u);  // at most 74: "74h33m55.455s" fits
        d.text("h");
        d.padded(raw % 3600000u / 60000u, 2);
        d.text("m");
        d.padded(raw % 60000u / 1000u, 2);
        d.text(".");
        d.padded(raw % 1000u, 3);
        d.text("s");
    } else {
        d.text("------------");
    }
    out.length_ = d.length();
    return out;
}

std::string gap_text(std::uint32_t gap_ms) {
    if (gap_ms == 0) return {};
    const TimeText time = lap_time_text(gap_ms);
    std::string_view lap = time.view();  // "M:SS.mmm"
    if (gap_ms < 60000) lap.remove_prefix(lap.find(':') + (gap_ms < 10000 ? 2 : 1));  // "S.mmm", "SS.mmm"
    std::string text = "+";
    text.append(lap);
    return text;
}

}  // namespace pitwise
