#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <optional>
#include <vector>

namespace qm {

// The names of a table's rows, in any letter case, "*" standing for any
// text: which row is the first whose name a given name matches. Exact names
// are looked up and only the few names with a "*" are matched in turn, as
// the callers ask about every path or entry they meet.
class NameRows {
public:
    // Adds the next row's name (rows are numbered from 0 as they are added).
    void add(QStringView name);
    // The first row whose name `name` matches, if any.
    std::optional<std::size_t> firstMatch(QStringView name) const;

private:
    std::size_t count_ = 0;
    QHash<QString, std::size_t> exact_; // case-folded name -> its first row
    struct Glob {
        std::size_t row;
        QString folded;
    };
    std::vector<Glob> globs_; // in row order
};

} // namespace qm
