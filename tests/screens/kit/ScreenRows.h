#pragma once

#include <functional>
#include <ostream>
#include <vector>

namespace qm {
class AppModel;
}

namespace qm::test {

// One screen of the main window, as a test row: how a started model is
// brought to it.
struct ScreenRow {
    const char* name;
    std::function<void(AppModel&)> show;
};

inline void PrintTo(const ScreenRow& row, std::ostream* out) {
    *out << row.name;
}

// Every screen of the sidebar (each risk group's list among them), the
// Picked screen with a safe pick and one that could hold the user's data (so
// the review shows both kinds of tag).
const std::vector<ScreenRow>& everyScreen();

} // namespace qm::test
