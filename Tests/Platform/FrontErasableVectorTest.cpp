// The member list of containers against a deque: the same elements in the
// same order after any mix of insertions and removals at either end and in
// the middle.

#include "FrontErasableVector.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

template <class A, class B>
void ExpectSame(const A& got, const B& want)
{
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(got.empty(), want.empty());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin()));
    if (!want.empty()) {
        EXPECT_EQ(got.back(), want.back());
    }
}

TEST(FrontErasableVector, KeepsTheOrderOfADeque)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        Lurn::FrontErasableVector<std::string> got;
        std::deque<std::string> want;
        for (int step = 0; step < 400; ++step) {
            const auto value = std::to_string(step);
            const auto size = static_cast<int>(want.size());
            const auto at = size == 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(size));
            switch (random() % 6) {
            case 0:
                got.push_back(value);
                want.push_back(value);
                break;
            case 1: // at the front, where taken room can be reused
                got.insert(got.begin(), value);
                want.insert(want.begin(), value);
                break;
            case 2:
                got.insert(got.begin() + at, value);
                want.insert(want.begin() + at, value);
                break;
            case 3: // the front, more often than the rest, to reach a compaction
            case 4:
                if (size > 0) {
                    const auto next = got.erase(got.begin());
                    want.erase(want.begin());
                    EXPECT_EQ(next, got.begin());
                }
                break;
            default:
                if (size > 0) {
                    got.erase(got.begin() + at);
                    want.erase(want.begin() + at);
                }
            }
            ExpectSame(got, want);
            for (std::size_t i = 0; i < want.size(); i += 7)
                ASSERT_EQ(got[i], want[i]);
        }
    }
}

} // namespace
