/*
 * Checks the two-way maps against a plain std::map that goes through the same changes. The table
 * test compares whole contents after every single step, while the test with many pairs compares
 * them only after each phase of growth, erasure, shrinking and refilling. The parent and child map
 * is checked by arithmetic on the child number instead of a model. The last test looks at no
 * entries at all but at the heap figures before and after a reserve and a clear.
 */
#include "Core/IdMaps.h"
#include "TestGuid.h"

#include <gtest/gtest.h>

#include <functional>
#include <malloc.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The map holds exactly the pairs of the model, found both ways and listed
// once each.
void ExpectHolds(const GuidIdBimap& ids, const std::map<std::string, std::uint32_t>& model)
{
    // A failed ASSERT leaves only this helper, so the calling test goes on with its next step.
    ASSERT_EQ(ids.size(), model.size());
    EXPECT_EQ(ids.empty(), model.empty());
    for (const auto& [guid, id] : model) {
        EXPECT_EQ(ids.FindId(guid), id) << guid;
        EXPECT_EQ(ids.FindGuid(id), guid) << id;
    }
    // Lookups alone would not show a pair listed twice or a stray one: the emplace fails on a
    // repeated GUID, and the final comparison finds pairs the model lacks.
    std::map<std::string, std::uint32_t> listed;
    for (const auto& [guid, id] : ids)
        EXPECT_TRUE(listed.emplace(guid.Text(), id).second) << guid;
    EXPECT_EQ(listed, model);
}

enum class Op { Insert, EraseGuid, EraseId };

struct Step {
    Op op;
    std::string guid;
    std::uint32_t id;
    // For an EraseId step this tells whether the id was present before the call.
    bool done; // inserted; erased
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

const std::string guidA = "9a9a9a9a-0000-4000-8000-00000000000a";
// Differs from guidA only in case and still counts as a key of its own.
const std::string guidUpperA = "9A9A9A9A-0000-4000-8000-00000000000A";
const std::string longText = "a text longer than fifteen bytes that is no GUID";

const Case cases[] = {
    {"a present GUID or id is refused",
     {{Op::Insert, "g1", 1, true},
      {Op::Insert, "g1", 2, false},
      {Op::Insert, "g2", 1, false},
      {Op::Insert, "g1", 1, false},
      {Op::Insert, "g2", 2, true}}},
    {"keys of every form",
     {{Op::Insert, guidA, 1, true},
      {Op::Insert, guidUpperA, 2, true},
      {Op::Insert, "", 3, true},
      {Op::Insert, longText, 4, true},
      {Op::Insert, longText, 5, false},
      {Op::Insert, "", 6, false}}},
    {"erased by GUID, both sides are free again",
     {{Op::Insert, "g1", 1, true},
      {Op::Insert, "g2", 2, true},
      {Op::Insert, "g3", 3, true},
      {Op::EraseGuid, "g1", 1, true},
      {Op::EraseGuid, "g1", 1, false},
      {Op::Insert, "g4", 1, true},
      {Op::Insert, "g1", 5, true}}},
    {"erased by id",
     {{Op::Insert, "g1", 1, true},
      {Op::Insert, longText, 2, true},
      {Op::Insert, "g3", 3, true},
      {Op::EraseId, "", 2, true},
      {Op::EraseId, "", 2, false},
      {Op::Insert, longText, 7, true},
      {Op::EraseId, "", 7, true},
      {Op::EraseId, "", 3, true},
      {Op::EraseId, "", 1, true},
      {Op::Insert, "g1", 1, true}}},
};

TEST(GuidIdBimap, PairsEachGuidWithOneId)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GuidIdBimap ids;
        std::map<std::string, std::uint32_t> model;
        for (const auto& step : c.steps) {
            SCOPED_TRACE(step.guid + " " + std::to_string(step.id));
            switch (step.op) {
            case Op::Insert:
                // A refused insert must leave nothing behind: after g2 with id 1 is refused, g2
                // with id 2 still goes in.
                EXPECT_EQ(ids.Insert(step.guid, step.id), step.done);
                if (step.done)
                    model.emplace(step.guid, step.id);
                break;
            case Op::EraseGuid:
                // EraseGuid hands back the id it freed, so the step's id is the expected result,
                // and it plays no part where nothing is erased.
                EXPECT_EQ(ids.EraseGuid(step.guid), step.done ? std::optional(step.id) : std::nullopt);
                model.erase(step.guid);
                break;
            case Op::EraseId:
                // Presence is asked before the erasure, as the step takes no result from EraseId.
                EXPECT_EQ(ids.FindGuid(step.id).has_value(), step.done);
                ids.EraseId(step.id);
                // The model is keyed by GUID, so the id has to be searched for; at most one pair
                // has it.
                std::erase_if(model, [&](const auto& pair) { return pair.second == step.id; });
                break;
            }
            ExpectHolds(ids, model);
        }
    }
}

// Many pairs make the indexes grow; erasing every third lets the others
// move up in their probe runs and gives the freed GUIDs and ids back; a
// shrink indexes what is left anew.
TEST(GuidIdBimap, KeepsManyPairsThroughGrowthAndErasure)
{
    constexpr unsigned count = 20000;
    for (const bool reserved : {false, true}) {
        SCOPED_TRACE(reserved ? "reserved" : "grown");
        GuidIdBimap ids;
        if (reserved)
            ids.Reserve(count);
        std::map<std::string, std::uint32_t> model;
        for (unsigned n = 0; n < count; ++n) {
            // Ids are multiples of 7, which leaves n * 7 + 1 unused for the refill below.
            ASSERT_TRUE(ids.Insert(TestSupport::Guid(n), n * 7));
            model.emplace(TestSupport::Guid(n), n * 7);
        }
        ExpectHolds(ids, model);
        for (unsigned n = 0; n < count; n += 3) {
            ASSERT_EQ(ids.EraseGuid(TestSupport::Guid(n)), n * 7);
            model.erase(TestSupport::Guid(n));
        }
        ExpectHolds(ids, model);
        ids.ShrinkToFit();
        ExpectHolds(ids, model);
        for (unsigned n = 0; n < count; n += 3) {
            // The GUID of n + 1 was not erased, so this insert fails although id n * 7 is free.
            // For n = 3, GUID 4 with id 21 is refused, then GUID 3 goes in with the new id 22.
            ASSERT_FALSE(ids.Insert(TestSupport::Guid(n + 1), n * 7)) << n;
            ASSERT_TRUE(ids.Insert(TestSupport::Guid(n), n * 7 + 1)) << n;
            model.emplace(TestSupport::Guid(n), n * 7 + 1);
        }
        ExpectHolds(ids, model);
        ids.clear();
        ExpectHolds(ids, {});
        // A cleared map must still take new pairs.
        EXPECT_TRUE(ids.Insert(TestSupport::Guid(1), 1));
    }
}

TEST(ParentChildBimap, GivesEachChildOneParent)
{
    constexpr std::uint32_t count = 20000;
    ParentChildBimap parents;
    EXPECT_FALSE(parents.FindParent(1));
    for (std::uint32_t child = 0; child < count; ++child)
        ASSERT_TRUE(parents.Insert(child / 4, child));
    // Child 5 already belongs to parent 5 / 4 = 1.
    EXPECT_FALSE(parents.Insert(9, 5)); // the child keeps its parent
    for (std::uint32_t child = 0; child < count; child += 3)
        parents.EraseChild(child);
    parents.EraseChild(count); // no such child
    parents.ShrinkToFit();
    // The erased children are 0, 3, up to 19998, which is 20002 / 3 = 6667, so 13333 remain.
    EXPECT_EQ(parents.size(), count - (count + 2) / 3);
    for (std::uint32_t child = 0; child < count; ++child)
        ASSERT_EQ(parents.FindParent(child), child % 3 == 0 ? std::nullopt : std::optional(child / 4)) << child;
    // Child 3 was erased above and is free for another parent.
    EXPECT_TRUE(parents.Insert(9, 3));
    EXPECT_EQ(parents.FindParent(3), 9u);
    parents.clear();
    EXPECT_TRUE(parents.empty());
    EXPECT_FALSE(parents.FindParent(4));
}

// A clear gives back the room of the entries: a load reserves room for
// every object of the model and clears the load's files at its end, a
// project's clear clears the maps, and neither keeps the room. (Assigning
// an empty list to a vector keeps its room.)
TEST(IdMaps, ClearsGiveBackTheRoom)
{
    // Large blocks may be mapped on their own instead of coming from the arena, so both figures
    // are added.
    const auto inUse = [] {
        const auto info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    // Serves as the number of entries and also as a threshold in bytes: a reserve has to add at
    // least one byte per entry, 1048576 in all, and after the clear less than that may remain.
    constexpr std::size_t count = 1 << 20; // megabytes of entries
    GuidIdBimap ids;
    ParentChildBimap links;
    Lurn::GuidFiles files;
    const struct {
        const char* name;
        std::function<void()> reserve, clear;
    } cases[] = {
        {"GUID and id", [&] { ids.Reserve(count); }, [&] { ids.clear(); }},
        {"parent and child", [&] { links.Reserve(count); }, [&] { links.clear(); }},
        {"GUID files", [&] { files.Reserve(count); }, [&] { files.Clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = inUse();
        c.reserve();
        const std::size_t reserved = inUse();
        // The skip ends the whole test, so the remaining cases are not run either.
        if (reserved < before + count)
            GTEST_SKIP() << "the allocator's figures do not show the heap (a sanitizer's allocator)";
        c.clear();
        EXPECT_LT(inUse(), before + count);
    }
}

} // namespace
