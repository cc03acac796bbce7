#pragma once
// What the tests of channel files share: a file's conf:Configuration as
// rewritten, and the record of an object without GUID.

#include "Save/RewriteKinds.h"

#include "SaveFixture.h"

#include "AmoLog.h"

#include <pugixml.hpp>
#include <set>
#include <sstream>

namespace SaveTest {

// Writes a channel file naming the GUID with this conf:Configuration,
// rewrites it and returns the children of its conf:Configuration without
// white space, but for the elements named in `skipped`.
inline std::string RewrittenConfiguration(const Lurn::Ebo::EboDom& record, const fs::path& file,
                                          const std::string& guid, const std::string& configuration,
                                          const std::set<std::string>& skipped = {})
{
    TestSupport::WriteFile(file, "<conf:Channel><conf:EntityId>" + guid + "</conf:EntityId><conf:Configuration>" +
                                     configuration + "</conf:Configuration></conf:Channel>");
    EXPECT_TRUE(Lurn::Ebo::RewriteFile(Lurn::Ebo::ChannelDescription(), file, record));
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(TestSupport::ReadFile(file).c_str()));
    std::ostringstream out;
    for (pugi::xml_node child : document.child("conf:Channel").child("conf:Configuration").children())
        if (!skipped.count(child.name()))
            child.print(out, "", pugi::format_raw);
    return out.str();
}

// The one error record of a channel handler that met an object without GUID.
inline void ExpectMissingGuidRecord(const std::string& urn, const std::string& channel, const char* handler, int line)
{
    const auto records = StandIn::LogSink::Instance().Find("Failed to get EntitiyId for " + urn + " in " + channel);
    ASSERT_EQ(records.size(), 1u) << urn;
    EXPECT_EQ(records[0].level, 3);
    EXPECT_EQ(records[0].function, handler);
    EXPECT_EQ(records[0].file, "channels.desc");
    EXPECT_EQ(records[0].line, line);
}

} // namespace SaveTest
