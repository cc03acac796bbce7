// The ids of an id array against a vector: the same ids in the same order
// after adds and removals across the two ids kept in place, and after
// copies and moves between lists kept in place and on the heap.

#include "AmoIdList.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

void ExpectSame(const AmoIdList& got, const std::vector<std::uint32_t>& want)
{
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(got.empty(), want.empty());
    EXPECT_EQ(got, want);
    EXPECT_EQ(std::vector<std::uint32_t>(got), want);
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i], want[i]);
}

TEST(AmoIdList, KeepsTheOrderOfAVector)
{
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        AmoIdList got;
        std::vector<std::uint32_t> want;
        for (std::uint32_t step = 0; step < 300; ++step) {
            const auto size = want.size();
            // Adds a little more often than it removes, so that the list
            // grows past the ids in place and shrinks back below them.
            const unsigned kind = random() % 9;
            if (kind < 5 || size == 0) {
                got.push_back(step);
                want.push_back(step);
            } else if (kind < 8) {
                const auto at = random() % size;
                got.erase(got.begin() + at);
                want.erase(want.begin() + static_cast<std::ptrdiff_t>(at));
            } else {
                got.clear();
                want.clear();
            }
            ExpectSame(got, want);
        }
    }
}

// Each size from none to past the first growth, copied and moved into lists
// of each size: the target holds the source's ids, a moved-from list none.
TEST(AmoIdList, CopiesAndMovesAtEverySize)
{
    for (std::uint32_t from = 0; from <= 5; ++from)
        for (std::uint32_t to = 0; to <= 5; ++to) {
            SCOPED_TRACE(testing::Message() << from << " into " << to);
            std::vector<std::uint32_t> want;
            AmoIdList source;
            for (std::uint32_t i = 0; i < from; ++i) {
                source.push_back(100 + i);
                want.push_back(100 + i);
            }
            auto filled = [&] {
                AmoIdList target;
                for (std::uint32_t i = 0; i < to; ++i)
                    target.push_back(200 + i);
                return target;
            };
            AmoIdList copied = filled();
            copied = source;
            ExpectSame(copied, want);
            ExpectSame(source, want);
            AmoIdList moved = filled();
            moved = std::move(copied);
            ExpectSame(moved, want);
            ExpectSame(copied, {});
            copied.push_back(7); // a moved-from list takes ids again
            ExpectSame(copied, {7});
            const AmoIdList constructed(std::move(moved));
            ExpectSame(constructed, want);
            ExpectSame(AmoIdList(constructed), want);
        }
}

} // namespace
