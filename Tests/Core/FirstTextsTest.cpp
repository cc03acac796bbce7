#include "Core/FirstTexts.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <string>

namespace {

std::size_t HeapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The first pair of a key answers, whether it was noted before or after an
// earlier lookup built the index; a key never noted finds nothing.
TEST(FirstTexts, TheFirstPairOfAKeyAnswers)
{
    Lurn::FirstTexts texts;
    texts.Note("/p/a.xml", "a");
    texts.Note("/p/b.xml", "b");
    EXPECT_EQ(texts.Find("/p/a.xml"), "a");
    texts.Note("/p/a.xml", "again");
    texts.Note("/p/c.xml", "c");
    texts.Note("", "");
    EXPECT_EQ(texts.Find("/p/a.xml"), "a");
    EXPECT_EQ(texts.Find("/p/b.xml"), "b");
    EXPECT_EQ(texts.Find("/p/c.xml"), "c");
    EXPECT_EQ(texts.Find(""), "");
    EXPECT_EQ(texts.Find("/p/d.xml"), std::nullopt);
    texts.Clear();
    EXPECT_EQ(texts.Find("/p/a.xml"), std::nullopt);
}

// A load notes a pair per object file; its end gives the room back, the
// list's as well as the texts', or a loaded project would keep it.
TEST(FirstTexts, ClearGivesTheRoomBack)
{
    Lurn::FirstTexts texts;
    const std::size_t before = HeapInUse();
    for (int i = 0; i < 20000; ++i) {
        const std::string file = "/base/0/projects/$p1/channelviews/$view" + std::to_string(i) + ".xml";
        texts.Note(file, "view" + std::to_string(i));
    }
    ASSERT_EQ(texts.Find("/base/0/projects/$p1/channelviews/$view7.xml"), "view7");
    texts.Clear();
    EXPECT_LT(HeapInUse(), before + 64 * 1024);
}

} // namespace
