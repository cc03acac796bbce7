// The record of who lists an id: listings by one, two and many listers,
// a lister twice, a lister whose id marks a free place, and drops of
// listings that are not there.

#include "AmoListings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The largest 32-bit value, so as a lister it sorts behind all others.
constexpr std::uint32_t invalid = 0xFFFFFFFFu;

TEST(Listings, TakeGivesWhatTheAddsLeftInAscendingOrder)
{
    // Steps run in the order given, since a drop only affects listings added before it.
    struct Step {
        bool add; // else a drop
        std::uint32_t id;
        std::uint32_t lister;
    };
    // The id to take after the steps and the exact listers expected for it, repeats included.
    struct Case {
        std::string name;
        std::vector<Step> steps;
        std::uint32_t taken;
        std::vector<std::uint32_t> listers;
    };
    // A drop removes a single listing, not all of that lister's: three adds and one drop of 5
    // leave 5 twice. The same holds for the invalid id, where two adds and one drop leave one.
    const std::vector<Case> cases = {
        {"none", {}, 7, {}},
        {"one", {{true, 7, 3}}, 7, {3}},
        {"two, descending", {{true, 7, 9}, {true, 7, 3}}, 7, {3, 9}},
        {"many", {{true, 7, 9}, {true, 7, 1}, {true, 7, 5}, {true, 7, 2}, {true, 8, 4}}, 7, {1, 2, 5, 9}},
        {"other ids stay apart", {{true, 7, 9}, {true, 8, 4}, {true, 6, 4}}, 8, {4}},
        {"a lister twice", {{true, 7, 5}, {true, 7, 5}, {true, 7, 5}, {false, 7, 5}}, 7, {5, 5}},
        {"drop from the pair with more behind",
         {{true, 7, 1}, {true, 7, 2}, {true, 7, 3}, {false, 7, 1}, {true, 7, 4}},
         7,
         {2, 3, 4}},
        {"drop from the more", {{true, 7, 1}, {true, 7, 2}, {true, 7, 3}, {false, 7, 3}}, 7, {1, 2}},
        {"drop of what is not there", {{true, 7, 1}, {false, 7, 2}, {false, 8, 1}}, 7, {1}},
        {"all dropped", {{true, 7, 1}, {true, 7, 2}, {false, 7, 2}, {false, 7, 1}}, 7, {}},
        {"the invalid id as lister", {{true, 7, invalid}, {true, 7, 1}, {true, 7, invalid}, {false, 7, invalid}},
         7,
         {1, invalid}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AmoListings listings;
        for (const auto& step : c.steps)
            step.add ? listings.Add(step.id, step.lister) : listings.Drop(step.id, step.lister);
        // Take also removes what it returns, so the second call must find nothing, as it must for
        // an id that never had listers.
        EXPECT_EQ(listings.Take(c.taken), c.listers);
        EXPECT_TRUE(listings.Take(c.taken).empty());
    }
}

} // namespace
