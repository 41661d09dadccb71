/*
 * Hands geometry to a Python script and brings its answer back as text lines. The JSON goes into a
 * temporary file, a shell command runs the script on it, and the captured standard output is split
 * once the exit code is known to be zero.
 */
#include "tests/commands/base/ShapelyOracle.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kestrix_test {

namespace {

constexpr char kPython[] = "/usr/bin/python3";

struct CommandOutput {
    std::string text;
    int exitCode = -1;
};

// An exit code of -1 means that the pipe could not be opened or that the process did not exit
// normally.
CommandOutput RunCommand(const std::string& command) {
    CommandOutput result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.text.append(buffer, got);
    // The output is read to its end first, so the child cannot block on a full pipe while pclose
    // waits for it.
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A single quote cannot appear inside a single-quoted shell word, so it is written by closing,
// escaping and reopening: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A temporary file that is removed again when this goes out of scope.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& text) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrix-oracle-XXXXXX").string();
        // mkstemp creates the file and writes the chosen name over the X characters in `pattern`,
        // which is why it needs the mutable buffer.
        const int fd = mkstemp(pattern.data());
        if (fd < 0) throw std::runtime_error("cannot create a temporary file");
        close(fd);
        path_ = pattern;
        // The stream is local, so it is flushed and closed before the constructor returns and the
        // script can read the whole text.
        std::ofstream out(path_);
        out << text;
        if (!out) throw std::runtime_error("cannot write " + path_.string());
    }
    ~TemporaryFile() { std::filesystem::remove(path_); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

bool ShapelyAvailable() {
    // The static makes the interpreter start once per process; later calls reuse the answer.
    static const bool available = RunCommand(std::string(kPython) + " -c 'import shapely' 2>/dev/null").exitCode == 0;
    return available;
}

std::vector<std::string> RunShapelyOracle(const std::string& mode, const std::string& json) {
    // Must outlive RunCommand, because its destructor deletes the script's input.
    const TemporaryFile file(json);
    const std::filesystem::path& input = file.path();
    const std::string script = std::string(KESTRIX_ORACLE_DIR) + "/shapely_oracle.py";
    const CommandOutput output =
        RunCommand(std::string(kPython) + " " + Quoted(script) + " " + Quoted(mode) + " " + Quoted(input.string()));
    if (output.exitCode != 0) throw std::runtime_error("shapely oracle failed: " + output.text);
    std::vector<std::string> lines;
    std::istringstream stream(output.text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::string PointsJson(const kestrix::PointArray& points) {
    std::string json = "[";
    char buffer[80];
    for (size_t i = 0; i < points.size(); ++i) {
        // 17 significant digits bring a double back exactly. One number takes at most 24
        // characters, so a pair with its punctuation stays under 60 and fits the buffer.
        std::snprintf(buffer, sizeof buffer, "%s[%.17g, %.17g]", i ? ", " : "", points[i].x, points[i].y);
        json += buffer;
    }
    return json + "]";
}

}  // namespace kestrix_test
