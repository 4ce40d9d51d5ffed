// Generates a reproducible folder tree for the walker benchmark:
//   make-tree OUT [--seed N] [--files N] [--folders N] [--big-folder N]
//                 [--app-folders N]
// The default is about 1,000,000 files in about 100,000 folders with skewed
// sizes, some hard links and symbolic links, one deep chain and one folder of
// 200,000 entries. --app-folders adds N apps' folders, each with a small file,
// spread over OUT/.cache, OUT/.config and OUT/.local/share, as a home that
// many apps have used. OUT must not exist yet.

#include "CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "make-tree: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

void makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0)
        fail(path);
}

void makeFile(const std::string& path, std::int64_t size) {
    static const std::string block(64 * 1024, 'q');
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        fail(path);
    if (size > 256 * 1024) {
        // Large files are allocated, not written: same sizes, far less time.
        if (::posix_fallocate(fd, 0, size) != 0)
            fail(path);
    } else {
        for (std::int64_t left = size; left > 0;) {
            const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(left, block.size()));
            if (::write(fd, block.data(), chunk) != static_cast<ssize_t>(chunk))
                fail(path);
            left -= static_cast<std::int64_t>(chunk);
        }
    }
    ::close(fd);
}

} // namespace

int main(int argc, char** argv) {
    const bench::CommandLine line(
        argc, argv,
        "usage: make-tree OUT [--seed N] [--files N] [--folders N] "
        "[--big-folder N] [--app-folders N]\n"
        "  Writes the tree (by default about 1,000,000 files) into OUT, which "
        "must not exist yet.\n");
    const std::string out = line.operand(1, "output folder");
    long seedValue = 20261216;
    long files = 1'000'000;
    long folders = 100'000;
    long bigFolder = 200'000;
    long appFolders = 0;
    for (int i = 2; i <= line.count(); i += 2) {
        const std::string option = argv[i];
        long* target = option == "--seed"          ? &seedValue
                       : option == "--files"       ? &files
                       : option == "--folders"     ? &folders
                       : option == "--big-folder"  ? &bigFolder
                       : option == "--app-folders" ? &appFolders
                                                   : nullptr;
        if (!target)
            line.unknownOption(i);
        *target = line.number(line.value(i), argv[i], 0, LONG_MAX);
    }
    const auto seed = static_cast<std::uint64_t>(seedValue);
    std::mt19937_64 random(seed);
    const auto below = [&](std::uint64_t n) { return random() % n; };

    makeFolder(out);
    std::vector<std::string> paths{out};
    paths.reserve(static_cast<std::size_t>(folders));
    // A deep chain first, then folders whose parent is mostly a recent one, so
    // depth varies from shallow to about twenty levels.
    std::string deep = out + "/deep";
    makeFolder(deep);
    for (int level = 0; level < 60; ++level) {
        deep += "/level" + std::to_string(level);
        makeFolder(deep);
        paths.push_back(deep);
    }
    while (static_cast<long>(paths.size()) < folders - 1) {
        const std::size_t n = paths.size();
        std::size_t parent;
        if (below(100) < 70)
            parent = n - 1 - below(std::min<std::size_t>(n, 50));
        else
            parent = below(n);
        if (parent < 61 && parent > 0)
            parent = 0;
        const std::string path = paths[parent] + "/d" + std::to_string(n);
        makeFolder(path);
        paths.push_back(path);
    }
    const std::string big = out + "/big-folder";
    makeFolder(big);

    const auto size = [&]() -> std::int64_t {
        const std::uint64_t roll = below(100'000);
        if (roll < 80'000)
            return static_cast<std::int64_t>(below(4096));
        if (roll < 98'000)
            return 4096 + static_cast<std::int64_t>(below(12 * 1024));
        if (roll < 99'980)
            return 16 * 1024 + static_cast<std::int64_t>(below(112 * 1024));
        return (1 << 20) + static_cast<std::int64_t>(below(15u << 20));
    };

    long made = 0;
    for (long i = 0; i < bigFolder && made < files; ++i, ++made)
        makeFile(big + "/f" + std::to_string(i), size());
    std::vector<std::string> madeFiles;
    while (made < files) {
        // Skewed: a few folders hold many files.
        std::size_t folder = below(paths.size());
        if (below(10) == 0)
            folder = below(std::min<std::size_t>(paths.size(), 500));
        const std::string path = paths[folder] + "/f" + std::to_string(made);
        makeFile(path, size());
        if (below(100) == 0)
            madeFiles.push_back(path);
        ++made;
    }
    long links = 0;
    for (const std::string& target : madeFiles) {
        const std::string link = paths[below(paths.size())] + "/link" + std::to_string(links++);
        if (::link(target.c_str(), link.c_str()) != 0)
            fail(link);
        if (links % 10 == 0) {
            const std::string symlink = paths[below(paths.size())] + "/sym" + std::to_string(links);
            if (::symlink(target.c_str(), symlink.c_str()) != 0)
                fail(symlink);
        }
    }
    if (appFolders > 0) {
        const std::string places[] = {out + "/.cache", out + "/.config", out + "/.local/share"};
        makeFolder(out + "/.local");
        for (const std::string& place : places)
            makeFolder(place);
        for (long i = 0; i < appFolders; ++i) {
            const std::string folder = places[i % 3] + "/app" + std::to_string(i);
            makeFolder(folder);
            makeFile(folder + "/state", size());
        }
    }
    std::printf("%zu folders, %ld files, %ld hard links, %ld app folders under %s\n",
                paths.size() + 2, made, links, appFolders, out.c_str());
    return 0;
}
