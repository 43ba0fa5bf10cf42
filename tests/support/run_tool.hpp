// Runs the built pitwise binary as a child process and captures its output.
#pragma once

#include <string>
#include <vector>

namespace pitwise::testing {

struct ToolRun {
    std::string out;   // everything written to standard output
    std::string err;   // everything written to standard error (the tool writes none)
    int status = -1;   // exit status, or -1 when the process did not exit normally
};

// Runs `binary` with `arguments` in `directory` (the current one when empty),
// standard input from `stdin_path` (/dev/null when empty).
ToolRun run_tool(const std::string& binary, const std::vector<std::string>& arguments,
                 const std::string& directory = "", const std::string& stdin_path = "");

// A fresh, empty directory for one test's files; removed with its contents
// when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace pitwise::testing
