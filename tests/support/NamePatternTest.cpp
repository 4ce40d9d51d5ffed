#include "support/NamePattern.h"

#include <QString>
#include <gtest/gtest.h>

using namespace qm;

// Every row is asked of both forms of the matcher: the walker's bytes (the
// row's UTF-8) and the tables' UTF-16 text. For valid text the two agree.
TEST(NamePattern, OnlyTheStarIsSpecial) {
    const struct {
        const char* pattern;
        const char* name;
        bool expected;
    } cases[] = {
        // Without a star: the whole name, in its own letter case.
        {"Cookies", "Cookies", true},
        {"Cookies", "cookies", false},
        {"Cookies", "Cookies-journal", false},
        {"Cookies", "My Cookies", false},
        {"", "", true},
        {"", "a", false},
        {"a", "", false},
        // A star matches any run, none too.
        {"*.pem", "key.pem", true},
        {"*.pem", ".pem", true},
        {"*.pem", "key.pem.bak", false},
        {"*.pem", "key.PEM", false},
        {"*", "", true},
        {"*", "anything", true},
        {"gtk-*", "gtk-3.0", true},
        {"gtk-*", "gtk-", true},
        {"gtk-*", "gtk", false},
        {"wallet*.dat", "wallet.dat", true},
        {"wallet*.dat", "wallet-2.dat", true},
        {"wallet*.dat", "wallet.dat.old", false},
        {"*.tar.*", "backup.tar.gz", true},
        {"*.tar.*", "backup.tar", false},
        // Several stars, and the backtracking they need.
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXcYb", false},
        {"a**", "a", true},
        {"**", "", true},
        {"*ab", "aab", true},
        {"*aab", "aaab", true},
        {"*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", true},
        // A star in the name is an ordinary character there.
        {"a*", "a*", true},
        {"a", "*", false},
        // "?" and brackets stand for themselves, as in the scanner's own matching.
        {"key?.db", "key4.db", false},
        {"key?.db", "key?.db", true},
        {"[ab].db", "a.db", false},
        {"[ab].db", "[ab].db", true},
        // Beyond ASCII: whole characters, a star never ending inside one.
        {"*é", "café", true},
        {"caf*", "café", true},
        {"c*é*", "cé", true},
        {"*é", "cafe", false},
        {"*\xf0\x9f\x93\x81", "x\xf0\x9f\x93\x81", true},
        {"\xf0\x9f\x93\x81*", "\xf0\x9f\x93\x82", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(namePatternMatches(std::string_view(c.pattern), std::string_view(c.name)),
                  c.expected)
            << "bytes: " << c.pattern << " ~ " << c.name;
        EXPECT_EQ(namePatternMatches(QString::fromUtf8(c.pattern), QString::fromUtf8(c.name)),
                  c.expected)
            << "UTF-16: " << c.pattern << " ~ " << c.name;
    }
}
