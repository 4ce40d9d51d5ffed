#pragma once

#include <string>

namespace qm {

// The system's text for an error number ("No such file or directory").
// Safe on any thread, unlike strerror.
std::string errnoText(int error);

} // namespace qm
