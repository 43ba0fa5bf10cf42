/*
 * Counts files as they are found and read, and redraws one terminal line from these counts when
 * enough time has passed. found() and done() each end in tick(), which decides whether to draw.
 * shown_width_ links the drawings: it tells tick() how much old text to cover and clear() how much
 * to blank.
 */
#include "cli/progress_line.hpp"

#include <utility>

namespace pitwise {

// started_ is read through the member clock_, which is declared before it and so is already set.
ProgressLine::ProgressLine(Show show, Clock clock, Timing timing, std::optional<std::size_t> named)
    : show_(show), clock_(clock), timing_(timing), named_(named), started_(clock_()) {}

void ProgressLine::found() {
    ++found_;
    tick();
}

void ProgressLine::done(std::size_t files) {
    done_ += files;
    tick();
}

void ProgressLine::walk_ended() { named_ = found_; }

std::string ProgressLine::text() const {
    std::string line = "pitwise: ";
    line.append(std::to_string(done_));
    if (named_) {
        line.append(" of ").append(std::to_string(*named_)).append(" files");
    } else {
        line.append(" files read, ").append(std::to_string(found_)).append(" found so far");
    }
    return line;
}

void ProgressLine::tick() {
    const std::chrono::steady_clock::time_point now = clock_();
    if (now - started_ < timing_.delay) return;
    // The interval counts only while a line is shown; before the first drawing, and after clear(),
    // drawn_at_ does not hold a line back.
    if (shown_width_ != 0 && now - drawn_at_ < timing_.interval) return;
    const std::string line = text();
    std::string drawing(1, '\r');
    drawing.append(line);
    // The line gets shorter when the walk ends, as "120 files read, 3400 found so far" becomes
    // "120 of 3400 files". Blanks cover the old tail, and the second drawing leaves the cursor
    // right after the text.
    if (line.size() < shown_width_) {
        drawing.append(shown_width_ - line.size(), ' ');
        drawing.push_back('\r');
        drawing.append(line);
    }
    show_(drawing);
    shown_width_ = line.size();
    drawn_at_ = now;
}

void ProgressLine::clear() {
    if (shown_width_ == 0) return;
    // The two extra characters are the carriage returns at either end, so the blanks match the
    // shown width and the cursor ends at the line's start.
    std::string blank(shown_width_ + 2, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    show_(blank);
    shown_width_ = 0;
}

}  // namespace pitwise
