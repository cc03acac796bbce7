#include "Journal.h"

#include <gtest/gtest.h>

namespace {

// The journal keeps only its newest entries, so that a long-running host
// does not grow with every load; sequence numbers show what was dropped.
TEST(Journal, KeepsTheNewestEntriesUpToItsLimit)
{
    auto& journal = StandIn::Journal::Instance();
    journal.Clear();
    journal.SetLimit(3);
    for (const char* call : {"A::a", "B::b", "C::c", "D::d", "E::e"})
        StandIn::Record(call);
    const auto entries = journal.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.front().call, "C::c");
    EXPECT_EQ(entries.back().call, "E::e");
    EXPECT_EQ(entries.back().sequence - entries.front().sequence, 2u);
    EXPECT_EQ(journal.Count("A::a"), 0u);

    journal.SetLimit(1); // lowering the limit drops at once
    ASSERT_EQ(journal.Entries().size(), 1u);
    EXPECT_EQ(journal.Entries().front().call, "E::e");

    journal.SetLimit(StandIn::Journal::defaultLimit);
    journal.Clear();
}

} // namespace
