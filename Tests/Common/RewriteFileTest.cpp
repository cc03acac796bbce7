/*
 * Checks when rewriting a file on disk replaces it and when the original stays. RewriteFile joins
 * a FileUpdater, which supplies the input and the output stream, to a TestWriter driven by the
 * tables here. Each test works in its own temporary directory and compares the outcome, the file's
 * content and the directory's listing.
 */
#include "FileUpdater.h"
#include "TestWriter.h"

#include "StandInFixture.h"

#include <gtest/gtest.h>

using Lurn::FileUpdater;
using TestRewrite::Tables;
using TestRewrite::TestWriter;
using TestSupport::ReadFile;
using TestSupport::TempDir;
using TestSupport::WriteFile;
namespace fs = boost::filesystem;

namespace {

void Fail(Lurn::XmlWriter&, Lurn::ArgumentStack&, Lurn::XmlWriter::WritableTag&)
{
    throw std::runtime_error("object model unavailable");
}

// The last table asks for one b under state 2, so the rewritten case gains a b element that its
// input lacks.
const Tables tables{{{{1, "a"}, {2, nullptr, nullptr}}, {{2, "fail"}, {3, Fail, nullptr}}},
                    {},
                    {{2, {{"b", Lurn::XmlWriter::AtStack<unsigned int>::Const(1)}}}}};

// Rewrites one file the way the project walker's file handlers do.
bool RewriteFile(const fs::path& path)
{
    FileUpdater updater(path);
    TestWriter writer(updater.output, tables);
    // Finish runs only after Rewrite returns true; a failed parse or a throwing handler skips it.
    return writer.Rewrite(updater.Input()) && updater.Finish();
}

std::vector<std::string> Names(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(RewriteFile, ReplacesOnlyWhatParsedAndRanToItsEnd)
{
    struct Case {
        const char* what;
        std::string content;
        bool replaced;
        std::string after; // the file's content afterwards
    };
    const std::string broken = "<a><b>unclosed</a>\n";
    const std::vector<Case> cases = {
        {"rewritten", "<a>\r\n  <c/>\r\n</a>\r\n", true, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n\t<c/>\n\t<b/>\n</a>"},
        {"does not parse", broken, false, broken},
        {"empty", "", false, ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path file = dir.path / "$7d0c1f6e.xml";
        WriteFile(file, c.content);
        EXPECT_EQ(RewriteFile(file), c.replaced) << c.what;
        EXPECT_EQ(ReadFile(file), c.after) << c.what;
        // RewriteFile has destroyed its updater by now, so a working file left behind would show
        // as a second name.
        EXPECT_EQ(Names(dir.path), std::vector<std::string>{"$7d0c1f6e.xml"}) << c.what;
    }
}

TEST(RewriteFile, HandlerErrorLeavesTheFileAlone)
{
    TempDir dir;
    const fs::path file = dir.path / "$7d0c1f6e.xml";
    const std::string content = "<a><fail/></a>";
    WriteFile(file, content);
    EXPECT_THROW(RewriteFile(file), std::runtime_error);
    EXPECT_EQ(ReadFile(file), content);
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"$7d0c1f6e.xml"});
}

} // namespace
