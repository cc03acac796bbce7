#pragma once
// GUID texts for objects that tests file in a project.

#include <string>

namespace TestSupport {

// UUID texts for tests: Guid(1) = "00000000-0000-4000-8000-000000000001".
inline std::string Guid(unsigned n)
{
    std::string digits = std::to_string(n);
    return "00000000-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
}

} // namespace TestSupport
