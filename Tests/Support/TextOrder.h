#pragma once
// Checks that a text holds the parts, each found after the one before.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TestSupport {

inline void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts)
{
    std::size_t at = 0;
    for (const std::string& part : parts) {
        const std::size_t found = text.find(part, at);
        EXPECT_NE(found, std::string::npos) << part << " (in this order)\n" << text;
        if (found != std::string::npos)
            at = found + part.size();
    }
}

} // namespace TestSupport
