// The board as JSON Lines: one object per file, in the order of the CSV rows,
// with the CSV's columns as keys and null where a cell is empty.
#include <string>

#include "base/text_encoding.hpp"
#include "board/board_forms.hpp"
#include "board/board_table.hpp"
#include "board/board_texts.hpp"
#include "report/fact_texts.hpp"
#include "report/json_text.hpp"
#include "report/time_text.hpp"

namespace pitwise {
namespace {

void time_value(JsonBuilder& json, std::string_view key, const std::optional<std::uint32_t>& raw) {
    json.key(key);
    if (!raw.has_value()) {
        json.null();
        return;
    }
    if (is_time(*raw)) json.integer(*raw);
    else json.null();
}

void write_record(OutputSink& out, const Board& board, const BoardEntry& entry, const RankedLap* ranked,
                  const LeftOut* left_out) {
    std::string line;
    JsonBuilder json(line);
    json.begin_object();
    json.key("file").string(file_text(entry.file));
    json.key("track");
    if (entry.reported) json.string(track_text(entry.track_index));
    else json.null();
    json.key("position");
    if (ranked) json.integer(ranked->position);
    else json.null();
    json.key("driver");
    if (entry.driver) json.latin1(*entry.driver);
    else json.null();
    json.key("lap_time");
    if (entry.lap_ms) json.string(lap_time_text(*entry.lap_ms).view());
    else json.null();
    time_value(json, "lap_ms", entry.lap_ms);
    json.key("gap_ms");
    if (ranked) json.integer(ranked->gap_ms);
    else json.null();
    time_value(json, "split1_ms", entry.splits ? std::optional(entry.splits->split1) : std::nullopt);
    time_value(json, "split2_ms", entry.splits ? std::optional(entry.splits->split2) : std::nullopt);
    json.key("aids");
    if (entry.aids_in_use) {
        json.begin_array();
        for (std::size_t i = 0; i < kAidNames.size(); ++i) {
            if ((*entry.aids_in_use & (1u << i)) != 0) json.string(std::string("F") + static_cast<char>('1' + i));
        }
        json.end_array();
    } else {
        json.null();
    }
    json.key("release");
    if (entry.reported) json.string(release_text(entry.release));
    else json.null();
    json.key("lap_from_fastest_lap");
    if (entry.lap_ms) json.boolean(entry.lap_from_fastest_lap);
    else json.null();
    json.key("reason_code");
    if (left_out) json.string(left_out_code(left_out->reason));
    else json.null();
    json.key("reason");
    if (left_out) json.string(left_out_text(board, *left_out));
    else json.null();
    json.end_object();
    line.push_back('\n');
    out.write(line);
}

}  // namespace

void write_board_json_lines(OutputSink& out, const Board& board) {
    for_each_record(board, [&](const BoardEntry& entry, const RankedLap* ranked, const LeftOut* left_out) {
        write_record(out, board, entry, ranked, left_out);
    });
}

}  // namespace pitwise
