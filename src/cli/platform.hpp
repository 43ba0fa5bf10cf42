// The little that differs between the systems the tool runs on: where its
// arguments come from and how standard output is prepared. Each system has
// one source file that implements this (platform_posix.cpp,
// platform_windows.cpp); the executable links the one for its target.
#pragma once

#include <string>
#include <vector>

namespace pitwise::platform {

// The arguments the tool works on, without the program name, from main's
// argc and argv. On POSIX systems these are argv as the shell passed it (the
// shell has expanded any patterns already). On Windows they come from the
// raw command line, split by the C runtime's rules, with "*" and "?"
// expanded (cli/command_line.hpp).
std::vector<std::string> program_arguments(int argc, char** argv);

// Makes standard output pass every byte unchanged: lines end with a bare
// "\n" and bytes such as 0xFC are written as they are.
void prepare_standard_output();

}  // namespace pitwise::platform
