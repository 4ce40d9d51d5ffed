#pragma once

// Helpers for the walker's tests: temporary trees, result files, reference
// figures from du and find.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qm::walktest {

// A fresh folder under /tmp, removed with everything in it at the end (modes
// restored first, so folders locked by a test go too).
class TempFolder {
public:
    TempFolder() {
        char name[] = "/tmp/qm-walk-XXXXXX";
        if (!::mkdtemp(name))
            throw std::runtime_error("mkdtemp failed");
        path_ = name;
    }
    ~TempFolder() {
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 path_, std::filesystem::directory_options::skip_permission_denied, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error))
                ::chmod(it->path().c_str(), 0755);
        }
        std::filesystem::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

inline void makeFolder(const std::string& path) {
    std::filesystem::create_directories(path);
}

// A file of `size` bytes written for real (so its blocks are allocated).
inline void makeFile(const std::string& path, std::int64_t size) {
    std::ofstream out(path, std::ios::binary);
    const std::string chunk(4096, 'x');
    for (std::int64_t left = size; left > 0; left -= 4096)
        out.write(chunk.data(), static_cast<std::streamsize>(std::min<std::int64_t>(left, 4096)));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// A reproducible tree: nested folders, files of mixed sizes, empty ones,
// symbolic links, and (optionally) hard links across folders.
inline void makeRandomTree(const std::string& root, unsigned seed, bool hardLinks) {
    std::mt19937 random(seed);
    std::vector<std::string> folders{root};
    makeFolder(root);
    for (int i = 0; i < 40; ++i) {
        const std::string parent = folders[random() % folders.size()];
        folders.push_back(parent + "/d" + std::to_string(i));
        makeFolder(folders.back());
    }
    std::vector<std::string> files;
    for (int i = 0; i < 300; ++i) {
        const std::string path = folders[random() % folders.size()] + "/f" + std::to_string(i);
        makeFile(path, random() % 5 == 0 ? 0 : random() % 100'000);
        files.push_back(path);
    }
    for (int i = 0; i < 10; ++i) {
        const std::string link = folders[random() % folders.size()] + "/s" + std::to_string(i);
        std::filesystem::create_symlink(files[random() % files.size()], link);
    }
    if (hardLinks) {
        for (int i = 0; i < 30; ++i) {
            const std::string link = folders[random() % folders.size()] + "/h" + std::to_string(i);
            std::filesystem::create_hard_link(files[random() % files.size()], link);
        }
    }
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The lines of a result file; fails the test when the last line has no line feed.
inline std::vector<std::string> readLines(const std::string& path) {
    const std::string content = readFile(path);
    std::vector<std::string> lines;
    if (content.empty())
        return lines;
    EXPECT_EQ(content.back(), '\n') << path << " must end with a line feed";
    std::size_t start = 0;
    for (std::size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(content.substr(start, end - start));
    return lines;
}

// "KB\tpath" lines as path -> KB.
inline std::map<std::string, std::int64_t> sizeLines(const std::vector<std::string>& lines) {
    std::map<std::string, std::int64_t> sizes;
    for (const std::string& line : lines) {
        const std::size_t tab = line.find('\t');
        sizes[line.substr(tab + 1)] = std::stoll(line.substr(0, tab));
    }
    return sizes;
}

inline bool fileExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

inline std::int64_t ownBlocks(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        throw std::runtime_error("lstat failed: " + path);
    return info.st_blocks;
}

// Quotes a text for the shell of a test command.
inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Runs a shell command and returns its standard output.
inline std::string commandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("popen failed");
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every folder's size in KiB as du reports it (allocated, each file once).
inline std::map<std::string, std::int64_t> duFolders(const std::string& root) {
    // NUL-terminated lines: a name may hold a line feed.
    const std::string output = commandOutput("du -0 -k " + quoted(root));
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = output.find('\0', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(output.substr(start, end - start));
    return sizeLines(lines);
}

inline std::int64_t duKB(const std::string& root) {
    return std::stoll(commandOutput("du -sk " + quoted(root)));
}

// The apparent size in KiB: every item's size rounded up to 512 bytes on its
// own, each file once (du --apparent-size rounds only the sum).
inline std::int64_t apparentKB(const std::string& root) {
    std::set<std::string> seen;
    std::int64_t blocks = 0;
    for (const std::string& line :
         splitLines(commandOutput("find " + quoted(root) + " -printf '%i %s\\n'"))) {
        const std::size_t blank = line.find(' ');
        if (!seen.insert(line.substr(0, blank)).second)
            continue;
        const std::int64_t size = std::stoll(line.substr(blank + 1));
        blocks += (size + 511) / 512;
    }
    return (blocks + 1) / 2;
}

} // namespace qm::walktest
