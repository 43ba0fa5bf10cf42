// The tool's own texts, which are no part of the reader: the banner, the
// usage line and the option list, and the internal-error message.
#pragma once

#include "pitwise/output_sink.hpp"

namespace pitwise {

// "Pitwise 1.01 - reader of GP3 hotlaps and saved games\n"
void write_banner(OutputSink& out);

// Shows only the -z option and the files; the full set of options stands in kOptionList, so the
// two texts have to agree on how -z is written. It ends in a newline, so that the list can follow
// it directly and begin on a line of its own. Being inline, both constants are one object in the
// whole program, however many sources include this header. They are plain arrays that end in a
// null character, which sizeof counts as well, so the length of the text is one less than sizeof
// gives.
inline constexpr char kUsageLine[] = "Usage: Pitwise [-z<version>] <file> [<file> ...]\n";
// What --help prints after the usage line.
inline constexpr char kOptionList[] =
    "Options:\n"
    "  -z<version>  read every file as this release: -z100 for 1.00, -z113 for 1.13\n"
    "  -h, -?       print the usage line and stop\n"
    "  -v<number>   accepted and ignored\n"
    "  -r, --recursive  a folder stands for every .gp3 file below it\n"
    "  --           every later argument is a file name, even one beginning with -\n"
    "  --json       one JSON object per file (JSON Lines), nothing else\n"
    "  --csv        a CSV table: a header row, then one row per file\n"
    "  --strict     with --json or --csv: a file with a warning counts as not reported\n"
    "  --utf8       the text report with the game's texts converted to UTF-8\n"
    "  --board      the hotlaps ranked by lap time, one table per track, and the files left out;\n"
    "               as text, or with --csv, --json, --markdown, --html or --bbcode\n"
    "  --results    the classification of each saved game (all 22 cars); as text, or with\n"
    "               --csv, --json, --markdown, --html or --bbcode\n"
    "  --bbcode     with --board, --results or --season: BBCode to paste into a forum post\n"
    "  --title <text>        with --board, --results or --season: a heading above it all\n"
    "  --track <name>        with --board or --season: only this track\n"
    "  --release <1.00|1.13> with --board or --season: only this release\n"
    "  --allow-aids <F2,F6>  with --board or --season: only these aids may be in use\n"
    "  --no-aids             with --board or --season: no aid may be in use\n"
    "  --require <field=value>  with --board or --season: a rule on a CSV field (=, !=, <, <=, >, >=), repeatable\n"
    "  --entrants <file>     with --board or --season: a CSV of entrant,driver,folder; only they are ranked\n"
    "  --entrant-by folder   with --board or --season: each first folder below a folder named is an entrant\n"
    "  --rules <file>        options from a file, one a line\n"
    "  --left-out <all|problems|none>  with --board or --season: which files left out are listed\n"
    "  --file-names <path|base|none>   with --board or --season: what the file column shows\n"
    "  --season <folder> ...  standings over a league's rounds, one folder each, in order; each\n"
    "               round ranked as --board -r ranks it (its rules too), in the forms of the board\n"
    "  --points <10,6,4,3,2,1>  with --season: the points of places 1, 2, 3, ...\n"
    "  --fastest-split <n>   with --season: n points more for a round's best first split\n"
    "  --drop <n>            with --season: each entrant's n worst rounds do not count\n"
    "  --no-round-track      with --season: a round may be on several tracks (--round-track: one)\n"
    "  --with-rounds         with --season: each round's board after the standings\n"
    "  -j<N>, --jobs <N>     read N files at a time (by default one; with --json, --csv,\n"
    "                        --board or --results over more than 8 files, one per processor)\n"
    "  --quiet      no progress line on standard error\n"
    "  --help       this list\n"
    "  --version    the banner line\n";

// The internal-error message that ends a run (its blank line first): the
// code, and where to report it.
void write_internal_error(OutputSink& out, int code);

}  // namespace pitwise
