#include "scanning/WalkSpec.h"

namespace qm {

WalkSpec WalkSpec::parse(std::string_view text) {
    (void)text;
    return {};
}

bool hasLineBreakOrTab(std::string_view path) {
    return path.find_first_of("\t\n\r") != std::string_view::npos;
}

} // namespace qm
