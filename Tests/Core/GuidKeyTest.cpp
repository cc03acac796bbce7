#include "Core/IdMaps.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using Lurn::GuidKey;

// Every kind of text reads back as it was given: GUIDs in either case,
// texts that only look like one, short and long other texts.
const char* const texts[] = {
    "",
    "c1",
    "123456789012345",  // the longest text kept in place
    "1234567890123456", // the shortest on the heap
    "9a9a9a9a-0000-4000-8000-000000000002",
    "9A9A9A9A-0000-4000-8000-00000000000F",
    "00000000-0000-0000-0000-000000000000",
    "ffffffff-ffff-ffff-ffff-ffffffffffff",
    "9a9a9a9a-0000-4000-8000-00000000000F", // both cases
    "9a9a9a9a-0000-4000-8000-00000000000g",  // no hexadecimal digit
    "9a9a9a9a00000-4000-8000-000000000002",  // a dash missing
    "9a9a9a9a-0000-4000-8000-0000000000023", // one digit too many
    "{9a9a9a9a-0000-4000-8000-000000000002}",
};

TEST(GuidKey, ReadsBackAndComparesAsTheText)
{
    for (const char* a : texts) {
        SCOPED_TRACE(a);
        const GuidKey key(a);
        EXPECT_EQ(key.Text(), a);
        EXPECT_EQ(key.empty(), std::string(a).empty());
        const GuidKey copy = key;
        EXPECT_EQ(copy.Text(), a);
        GuidKey moved = GuidKey(std::string(a));
        EXPECT_EQ(moved.Text(), a);
        moved = copy;
        EXPECT_EQ(moved.Text(), a);
        for (const char* b : texts) {
            EXPECT_EQ(GuidKey(a) == GuidKey(b), std::string(a) == b) << b;
            EXPECT_EQ(GuidKey(a) == std::string(b), std::string(a) == b) << b;
            if (std::string(a) == b) {
                EXPECT_EQ(hash_value(GuidKey(a)), hash_value(GuidKey(b)));
            }
        }
    }
}

// The id map tells the same GUID in lower and in upper case apart, as it
// did when it held the text.
TEST(GuidKey, IdMapKeepsEachCaseOfAGuid)
{
    GuidIdBimap ids;
    const std::string lower = "9a9a9a9a-0000-4000-8000-00000000000f";
    const std::string upper = "9A9A9A9A-0000-4000-8000-00000000000F";
    EXPECT_TRUE(ids.Insert(lower, 1));
    EXPECT_TRUE(ids.Insert(upper, 2));
    EXPECT_TRUE(ids.Insert("c1", 3));
    EXPECT_FALSE(ids.Insert(lower, 4));
    EXPECT_EQ(ids.FindId(lower), 1u);
    EXPECT_EQ(ids.FindId(upper), 2u);
    EXPECT_EQ(ids.FindId("c1"), 3u);
    EXPECT_EQ(ids.FindGuid(2)->Text(), upper);
    EXPECT_FALSE(ids.FindId("9a9a9a9a-0000-4000-8000-00000000000F"));
}

} // namespace
