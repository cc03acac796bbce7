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
    StandIn::Record("A::a");
    StandIn::Record("B::b");
    StandIn::Record("C::c");
    StandIn::Record("D::d");
    StandIn::Record("E::e");
    const auto entries = journal.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.front().call, "C::c");
    EXPECT_EQ(entries.back().call, "E::e");
    EXPECT_EQ(entries.back().sequence - entries.front().sequence, 2u);
    EXPECT_EQ(journal.Count("A::a"), 0u);

    // Raising the limit keeps the order; new entries come after the kept.
    journal.SetLimit(10);
    StandIn::Record("F::f", "x");
    EXPECT_EQ(journal.Texts(), (std::vector<std::string>{"C::c()", "D::d()", "E::e()", "F::f(x)"}));

    journal.SetLimit(1); // lowering the limit drops at once
    ASSERT_EQ(journal.Entries().size(), 1u);
    EXPECT_EQ(journal.Entries().front().call, "F::f");

    journal.SetLimit(StandIn::Journal::defaultLimit);
    journal.Clear();
}

// Every entry passes the rule for secrets: a "name=value" item whose name
// is a secret's shows "***", whatever call wrote it and however its value
// is punctuated.
TEST(Journal, MasksTheValueOfEverySecretItem)
{
    struct Case {
        const char* args;
        const char* recorded;
    } cases[] = {
        {"Alarm/PinCode=1234", "Alarm/PinCode=***"},
        {"My set/Password=a, b", "My set/Password=***"},
        {"source, Latitude=1, WexAuthorizationKey=k, x, user=u", "source, Latitude=1, WexAuthorizationKey=***, user=u"},
        {"Key=", "Key=***"},
        {"pin=a=b, Level=3", "pin=***, Level=3"},
        {"x, , pin=1, y", "x, , pin=***"},
        // not secrets
        {"Visu/WexAuthorizationKeyName=n", "Visu/WexAuthorizationKeyName=n"},
        {"Level=3", "Level=3"},
        {"anna, 1, true", "anna, 1, true"},
        {"set/key -> 7:set/key", "set/key -> 7:set/key"},
        {"x, ", "x, "},
        {"a=1, , b", "a=1, , b"},
        {"", ""},
    };
    auto& journal = StandIn::Journal::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        journal.Clear();
        StandIn::Record("A::a", c.args);
        ASSERT_EQ(journal.Entries().size(), 1u);
        EXPECT_EQ(journal.Entries().front().args, c.recorded);
    }
    journal.Clear();
}

} // namespace
