#include "Core/IdMaps.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Entry {
    const char* guid;
    std::uint32_t id;
    const char* file;
    std::optional<std::string> expected; // the conflict's message
};

struct Case {
    const char* name;
    std::vector<std::string> references; // GUIDs the id map holds before (ids 900, 901, ...)
    std::vector<Entry> entries;
};

// Each case enters its files in order; an entry's message says whether it
// conflicts. The first file of a GUID is named, however many came between.
const Case cases[] = {
    {"same GUID, other object", {},
     {{"g1", 1, "/p/a/1.xml", {}}, {"g2", 2, "/p/a/2.xml", {}},
      {"g1", 3, "/p/b/3.xml", "a/1.xml and b/3.xml have the same EntityId g1."}}},
    {"same object again is no conflict", {},
     {{"g1", 1, "/p/a/1.xml", {}}, {"g1", 1, "/p/b/1.xml", {}}, {"g1", 1, "/p/a/1.xml", {}}}},
    {"same file again is no conflict", {}, {{"g1", 1, "/p/1.xml", {}}, {"g1", 2, "/p/1.xml", {}}}},
    {"empty GUID is no conflict", {}, {{"", 1, "/p/1.xml", {}}, {"", 2, "/p/2.xml", {}}}},
    {"GUID that only a reference gave", {"g1"},
     {{"g1", 1, "/p/1.xml", "1.xml: EntityId g1 names another object already."}}},
    // Conflicts between entries: the index by GUID that the first conflict
    // builds takes the later entries too.
    {"conflicts between entries", {},
     {{"g1", 1, "/p/1.xml", {}}, {"g1", 2, "/p/2.xml", "1.xml and 2.xml have the same EntityId g1."},
      {"g2", 3, "/p/3.xml", {}}, {"g3", 4, "/p/4.xml", {}},
      {"g2", 5, "/p/5.xml", "3.xml and 5.xml have the same EntityId g2."},
      {"g3", 6, "/p/6.xml", "4.xml and 6.xml have the same EntityId g3."}}},
};

TEST(GuidFiles, ConflictsNameTheFirstFile)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GuidIdBimap ids;
        std::uint32_t reference = 900;
        for (const auto& guid : c.references)
            ASSERT_TRUE(ids.Insert(guid, reference++));
        Lurn::GuidFiles files;
        bool conflict = false;
        for (const auto& e : c.entries) {
            EXPECT_EQ(files.Enter(ids, e.guid, e.id, e.file), e.expected) << e.file;
            conflict = conflict || e.expected;
        }
        EXPECT_EQ(files.Conflicted(), conflict);
    }
}

TEST(GuidFiles, ClearForgetsTheFiles)
{
    GuidIdBimap ids;
    Lurn::GuidFiles files;
    EXPECT_FALSE(files.Enter(ids, "g1", 1, "/p/1.xml"));
    EXPECT_TRUE(files.Enter(ids, "g1", 2, "/p/2.xml"));
    files.Clear();
    EXPECT_FALSE(files.Conflicted());
    // The id map still holds g1, now without a file.
    EXPECT_EQ(files.Enter(ids, "g1", 2, "/p/2.xml"), "2.xml: EntityId g1 names another object already.");
}

} // namespace
