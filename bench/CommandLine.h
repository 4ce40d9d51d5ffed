#pragma once

// The bench programs' command lines. "--help" (or "-h") prints the usage and
// ends the program; an unknown option, a missing value or a bad number is
// refused with the usage, never taken as a value: a typo must not become the
// folder a program writes a large tree into.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

class CommandLine {
public:
    // `usage`: the program's usage lines, starting with "usage: ".
    CommandLine(int argc, char** argv, const char* usage)
        : argc_(argc), argv_(argv), usage_(usage) {
        for (int i = 1; i < argc; ++i) {
            const std::string argument = argv[i];
            if (argument == "--help" || argument == "-h") {
                std::fputs(usage_, stdout);
                std::exit(0);
            }
        }
    }

    int count() const { return argc_ - 1; }
    // The argument at `index` (from 1), or null past the last.
    const char* at(int index) const { return index < argc_ ? argv_[index] : nullptr; }

    [[noreturn]] void refuse(const std::string& problem) const {
        std::fprintf(stderr, "%s: %s\n%s", name().c_str(), problem.c_str(), usage_);
        std::exit(2);
    }

    // An argument that names something (a folder, a file, a kind): never an option.
    std::string operand(int index, const char* what) const {
        const char* text = at(index);
        if (!text)
            refuse(std::string("missing ") + what);
        if (text[0] == '-' || text[0] == '\0')
            refuse(std::string("unknown option or empty ") + what + ": \"" + text + "\"");
        return text;
    }

    // The value after the option at `index`; another option is no value.
    const char* value(int index) const {
        if (index + 1 >= argc_ || std::string(argv_[index + 1]).rfind("--", 0) == 0)
            refuse(std::string("missing value after ") + argv_[index]);
        return argv_[index + 1];
    }

    // A whole number from `min` to `max`.
    long number(const char* text, const char* what, long min, long max) const {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(text, &end, 10);
        if (end == text || *end != '\0' || errno != 0 || value < min || value > max)
            refuse(std::string("bad ") + what + ": \"" + text + "\" (a whole number from " +
                   std::to_string(min) + " to " + std::to_string(max) + ")");
        return value;
    }

    // A number above 0.
    double positive(const char* text, const char* what) const {
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(text, &end);
        if (end == text || *end != '\0' || errno != 0 || !(value > 0))
            refuse(std::string("bad ") + what + ": \"" + text + "\" (a number above 0)");
        return value;
    }

    // Refuses anything past the first `n` arguments.
    void noMoreThan(int n) const {
        if (count() > n)
            refuse(std::string("unexpected argument \"") + argv_[n + 1] + "\"");
    }

    [[noreturn]] void unknownOption(int index) const {
        refuse(std::string("unknown option ") + argv_[index]);
    }

private:
    std::string name() const {
        const std::string path = argv_[0];
        const auto slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

    int argc_;
    char** argv_;
    const char* usage_;
};

} // namespace bench
