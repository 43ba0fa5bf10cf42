// The line on standard error that tells how far a long run is: once the run
// has gone on for `delay`, "pitwise: 120 of 9000 files", or under -r, while
// the walk still finds files, "pitwise: 120 files read, 3400 found so far";
// drawn again at most every `interval`, each time over the last one ("\r"
// and blanks where the new line is shorter), and blanked out at the end.
//
// The clock is a parameter, so that a test drives it; the driver passes the
// steady clock. The line keeps `show` and `clock`, which refer to what they
// call: that must outlive the line.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cli/callable_ref.hpp"

namespace pitwise {

class ProgressLine {
public:
    using Clock = CallableRef<std::chrono::steady_clock::time_point()>;
    using Show = CallableRef<void(std::string_view text)>;  // writes the text as it is, at once

    struct Timing {
        std::chrono::milliseconds delay{1000};     // nothing is shown in a run shorter than this
        std::chrono::milliseconds interval{250};   // between two drawings
    };

    // `named`: the files of the run, when known before it starts (no -r).
    ProgressLine(Show show, Clock clock, Timing timing, std::optional<std::size_t> named);

    void found();       // the walk has found one more file
    void done(std::size_t files = 1);  // more files have been read and their output taken
    void walk_ended();  // every file has been found: from now on "N of M files"
    void tick();        // draws the line when it is due
    void clear();       // blanks the line out, if one is shown

    std::chrono::milliseconds interval() const { return timing_.interval; }

private:
    std::string text() const;

    Show show_;
    Clock clock_;
    Timing timing_;
    std::optional<std::size_t> named_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point drawn_at_;
    std::size_t found_ = 0;
    std::size_t done_ = 0;
    std::size_t shown_width_ = 0;  // of the line on the terminal; 0: none
};

}  // namespace pitwise
