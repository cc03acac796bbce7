#include "XmlFileLoader.h"

#include "PathText.h"
#include "StandInFixture.h"

#include <set>

using Lurn::XmlFileLoader;
using TestSupport::TempDir;
using TestSupport::WriteFile;
namespace fs = boost::filesystem;

namespace {

TEST(XmlFileLoader, ExtensionRuleOverEntryKinds)
{
    TempDir dir;
    WriteFile(dir.path / "a.xml", "<conf:A/>");
    WriteFile(dir.path / "b.XML", "<conf:B/>");
    WriteFile(dir.path / "c.xml.bak", "<conf:C/>");
    WriteFile(dir.path / ".xml", "<conf:D/>");
    fs::create_directories(dir.path / "sub.xml");
    fs::create_symlink(dir.path / "a.xml", dir.path / "link.xml");
    fs::create_symlink(dir.path / "missing", dir.path / "dangling.xml");

    XmlFileLoader loader(dir.path);
    std::set<std::string> accepted, listed;
    auto it = loader.begin();
    for (auto end = loader.end(); *it != *end; ++*it) {
        listed.insert(it->Path().filename().string());
        if (it->IsRegularFileWithExtension(".xml"))
            accepted.insert(it->Path().filename().string());
    }
    // Links are listed but are not files.
    EXPECT_EQ(accepted, (std::set<std::string>{"a.xml", ".xml"}));
    // A flat loader lists sub-directories without entering them.
    EXPECT_EQ(listed.size(), 7u);
}

TEST(XmlFileLoader, EmptyDirectoryAndDirectoryLookups)
{
    TempDir dir;
    XmlFileLoader loader(dir.path);
    EXPECT_TRUE(loader.Exists());
    EXPECT_TRUE(loader.IsDirectory());
    EXPECT_FALSE(*loader.begin() != *loader.end());

    WriteFile(dir.path / "file.xml", "<x/>");
    EXPECT_EQ(loader.Directory(dir.path / "file.xml"), nullptr);
    EXPECT_EQ(loader.Directory(dir.path / "nothing"), nullptr);
    fs::create_directories(dir.path / "sub");
    auto sub = loader.Directory(dir.path / "sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->Path(), dir.path / "sub");

    XmlFileLoader missing(dir.path / "nothing");
    EXPECT_FALSE(missing.Exists());
    EXPECT_THROW(missing.begin(), fs::filesystem_error);
}

// A loader that Directory gives holds its folder open for the first listing;
// a second listing opens it again and sees what changed meanwhile.
TEST(XmlFileLoader, DirectoryLoaderListsEachTime)
{
    TempDir dir;
    WriteFile(dir.path / "sub" / "a.xml", "<x/>");
    WriteFile(dir.path / "second" / "a.xml", "<x/>");
    XmlFileLoader loader(dir.path);
    const auto names = [](const Lurn::IXmlFileLoader& folder) {
        std::set<std::string> found;
        auto it = folder.begin();
        for (auto end = folder.end(); *it != *end; ++*it)
            found.insert(it->Path().filename().string());
        return found;
    };
    for (const char* name : {"sub", "second"}) {
        SCOPED_TRACE(name);
        auto sub = loader.Directory(dir.path / name);
        ASSERT_NE(sub, nullptr);
        const std::string added = std::string(name) + ".xml";
        const auto first = names(*sub);
        EXPECT_EQ(first.count("a.xml"), 1u);
        EXPECT_EQ(first.count(added), 0u);
        WriteFile(dir.path / name / added, "<x/>");
        EXPECT_EQ(names(*sub).count(added), 1u);
        auto it = sub->begin();
        ASSERT_TRUE(*it != *sub->end());
        EXPECT_TRUE(it->Load());
    }
}

// An entry of a listing gives loaders on its own path, on a folder beside
// it, and on any other path, as the loader would.
TEST(XmlFileLoader, EntryDirectoryLookups)
{
    TempDir dir;
    WriteFile(dir.path / "c.xml", "<x/>");
    WriteFile(dir.path / "c" / "d.xml", "<x/>");
    WriteFile(dir.path / "x" / "elsewhere" / "e.xml", "<x/>");
    XmlFileLoader loader(dir.path);
    auto it = loader.begin();
    for (auto end = loader.end(); *it != *end; ++*it)
        if (it->Path().filename() == "c.xml")
            break;
    ASSERT_EQ(it->Path().filename(), "c.xml");
    const auto first = [](const std::unique_ptr<Lurn::IXmlFileLoader>& folder) {
        auto entry = folder->begin();
        return *entry != *folder->end() ? entry->Path().filename().string() : std::string();
    };
    EXPECT_EQ(it->Directory(it->Path()), nullptr); // a file
    EXPECT_EQ(it->Directory(dir.path / "missing"), nullptr);
    EXPECT_EQ(it->Directory(dir.path / "c" / "d.xml"), nullptr);
    const auto beside = it->Directory(dir.path / "c");
    ASSERT_NE(beside, nullptr);
    EXPECT_EQ(beside->Path(), dir.path / "c");
    EXPECT_EQ(first(beside), "d.xml");
    const auto other = it->Directory(dir.path / "x" / "elsewhere");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(first(other), "e.xml");
}

// A loader that Directory gives opens the files and folders below its
// folder relative to it; what lies elsewhere, or is no folder, is found as
// any loader finds it. Entries of a listing do the same for folders deeper
// below the listed folder.
TEST(XmlFileLoader, FilesAndFoldersBelowAnOpenFolder)
{
    TempDir dir;
    WriteFile(dir.path / "views" / "v.xml", "<a/>");
    WriteFile(dir.path / "views" / "v" / "users" / "u.xml", "<b/>");
    WriteFile(dir.path / "views" / "v" / "plain.xml", "<c/>");
    WriteFile(dir.path / "other" / "o.xml", "<d/>");
    const auto first = [](const std::unique_ptr<Lurn::IXmlFileLoader>& folder) {
        if (!folder)
            return std::string("none");
        auto entry = folder->begin();
        return *entry != *folder->end() ? entry->Path().filename().string() : std::string();
    };
    const XmlFileLoader root(dir.path);
    for (const fs::path& views : {dir.path / "views", fs::path(dir.path.string() + "/views/")}) {
        SCOPED_TRACE(views.string());
        const auto loader = root.Directory(views);
        ASSERT_NE(loader, nullptr);
        const auto file = loader->File(dir.path / "views" / "v.xml");
        const auto document = file->Load();
        ASSERT_TRUE(document);
        EXPECT_STREQ(document->first_child().name(), "a");
        EXPECT_EQ(first(file->Directory(dir.path / "views" / "v" / "users")), "u.xml");
        EXPECT_EQ(first(file->Directory(dir.path / "views" / "v" / "missing")), "none");
        EXPECT_EQ(first(file->Directory(dir.path / "views" / "v" / "plain.xml")), "none");
        EXPECT_EQ(first(file->Directory(dir.path / "other")), "o.xml");
        EXPECT_TRUE(loader->File(dir.path / "other" / "o.xml")->Load());
        EXPECT_EQ(first(loader->Directory(dir.path / "views" / "v" / "users")), "u.xml");
        EXPECT_EQ(first(loader->Directory(dir.path / "views" / "none")), "none");
        // A doubled separator below the folder names the same place.
        EXPECT_EQ(first(loader->Directory(fs::path(views.string() + "//v/users"))), "u.xml");
        EXPECT_FALSE(loader->File(dir.path / "views" / "absent.xml")->Load());
    }
    // The open folder is used, not the path: moved away and replaced by
    // another folder, it still gives what it holds.
    {
        const auto loader = root.Directory(dir.path / "views");
        ASSERT_NE(loader, nullptr);
        fs::rename(dir.path / "views", dir.path / "moved");
        WriteFile(dir.path / "views" / "v.xml", "<other/>");
        const auto document = loader->File(dir.path / "views" / "v.xml")->Load();
        ASSERT_TRUE(document);
        EXPECT_STREQ(document->first_child().name(), "a");
        EXPECT_EQ(first(loader->Directory(dir.path / "views" / "v" / "users")), "u.xml");
        fs::remove_all(dir.path / "views");
        fs::rename(dir.path / "moved", dir.path / "views");
    }
    auto it = root.begin();
    for (auto end = root.end(); *it != *end; ++*it)
        if (it->Path().filename() == "views")
            break;
    ASSERT_EQ(it->Path().filename(), "views");
    EXPECT_EQ(first(it->Directory(dir.path / "views" / "v" / "users")), "u.xml");
    EXPECT_EQ(first(it->Directory(dir.path / "views" / "v" / "none")), "none");
}

// A symbolic link, to a file or a folder, inside the directory or outside
// it, is not followed by any way of the loader, and each is recorded.
TEST(XmlFileLoader, SymbolicLinksAreNotFollowed)
{
    TempDir dir;
    TempDir outside;
    WriteFile(outside.path / "o.xml", "<outside/>");
    WriteFile(outside.path / "folder" / "f.xml", "<outside/>");
    WriteFile(dir.path / "in.xml", "<inside/>");
    WriteFile(dir.path / "sub" / "s.xml", "<inside/>");
    fs::create_symlink(outside.path / "o.xml", dir.path / "out.xml");
    fs::create_symlink(dir.path / "in.xml", dir.path / "near.xml");
    fs::create_directory_symlink(outside.path / "folder", dir.path / "outfolder");
    fs::create_directory_symlink(dir.path / "sub", dir.path / "nearfolder");
    fs::create_symlink(outside.path / "o.xml", dir.path / "sub" / "deep.xml");
    fs::create_directory_symlink(outside.path / "folder", dir.path / "sub" / "deepfolder");

    for (const auto type : {XmlFileLoader::Flat, XmlFileLoader::Recursive}) {
        SCOPED_TRACE(type);
        StandIn::LogSink::Instance().Clear();
        StandIn::LogSink::Instance().SetMinLevel(0);
        XmlFileLoader loader(dir.path, type);
        std::set<std::string> files, folders;
        auto it = loader.begin();
        for (auto end = loader.end(); *it != *end; ++*it) {
            if (it->IsRegularFileWithExtension(".xml") && it->Load())
                files.insert(it->Path().filename().string());
            if (it->IsDirectory())
                folders.insert(it->Path().filename().string());
            if (it->Path().filename() == "outfolder") {
                EXPECT_EQ(it->Directory(it->Path()), nullptr);
            }
        }
        const std::set<std::string> expected =
            type == XmlFileLoader::Flat ? std::set<std::string>{"in.xml"} : std::set<std::string>{"in.xml", "s.xml"};
        EXPECT_EQ(files, expected);
        EXPECT_EQ(folders, (std::set<std::string>{"sub"}));
        EXPECT_TRUE(TestSupport::Logged("Not following symbolic link \"" + (dir.path / "out.xml").string()));
        EXPECT_TRUE(TestSupport::Logged("Not following symbolic link \"" + (dir.path / "nearfolder").string()));
    }

    XmlFileLoader loader(dir.path);
    const auto recorded = [](const fs::path& link) {
        const bool found = TestSupport::Logged("Not following symbolic link \"" + link.string() + "\"");
        StandIn::LogSink::Instance().Clear();
        return found;
    };
    for (const char* name : {"outfolder", "nearfolder"}) {
        SCOPED_TRACE(name);
        StandIn::LogSink::Instance().Clear();
        EXPECT_EQ(loader.Directory(dir.path / name), nullptr);
        EXPECT_TRUE(recorded(dir.path / name));
        EXPECT_EQ(loader.Directory(dir.path / name, XmlFileLoader::Recursive), nullptr);
        EXPECT_TRUE(recorded(dir.path / name));
        // A loader made on the link lists nothing.
        const XmlFileLoader onLink(dir.path / name);
        EXPECT_FALSE(*onLink.begin() != *onLink.end());
        EXPECT_TRUE(recorded(dir.path / name));
    }
    for (const char* name : {"out.xml", "near.xml"}) {
        SCOPED_TRACE(name);
        const auto file = loader.File(dir.path / name);
        EXPECT_FALSE(file->IsRegularFile());
        EXPECT_FALSE(file->Load());
    }
    // Below a folder that a loader holds open, too.
    const auto sub = loader.Directory(dir.path / "sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->File(dir.path / "sub" / "deep.xml")->Load());
    EXPECT_TRUE(sub->File(dir.path / "sub" / "s.xml")->Load());
    EXPECT_EQ(sub->Directory(dir.path / "sub" / "deepfolder"), nullptr);
    EXPECT_TRUE(recorded(dir.path / "sub" / "deepfolder"));
}

TEST(XmlFileLoader, LoadYieldsDocumentOrNothing)
{
    TempDir dir;
    WriteFile(dir.path / "good.xml", "<conf:Channel><conf:LogicalName>x</conf:LogicalName></conf:Channel>");
    WriteFile(dir.path / "broken.xml", "<conf:Channel><conf:LogicalName>");
    XmlFileLoader loader(dir.path);

    auto good = loader.File(dir.path / "good.xml")->Load();
    ASSERT_TRUE(good);
    EXPECT_STREQ(good->document_element().child("conf:LogicalName").child_value(), "x");
    EXPECT_FALSE(loader.File(dir.path / "broken.xml")->Load());
    EXPECT_FALSE(loader.File(dir.path / "absent.xml")->Load());
}

TEST(XmlFileLoader, SingleFileIteratorEndsWithEmptyPath)
{
    TempDir dir;
    XmlFileLoader loader(dir.path);
    auto file = loader.File(dir.path / "x.xml");
    ++*file;
    EXPECT_TRUE(file->Path().empty());
    EXPECT_FALSE(*file != *loader.File(""));
    EXPECT_TRUE(*file != *loader.end());
}

TEST(XmlFileLoader, RecursiveOrderIsDepthFirst)
{
    TempDir dir;
    WriteFile(dir.path / "d" / "inner.xml", "<x/>");
    XmlFileLoader loader(dir.path, XmlFileLoader::Recursive);
    std::vector<std::string> order;
    auto it = loader.begin();
    for (auto end = loader.end(); *it != *end; ++*it)
        order.push_back(fs::relative(it->Path(), dir.path).string());
    EXPECT_EQ(order, (std::vector<std::string>{"d", "d/inner.xml"}));
}

// A loader asked for several names in its open folder reads the folder once
// and answers from that listing: a folder is found and lists what it holds,
// a file, a link and a missing name give no loader (the link is recorded and
// not followed), and the folder's own listing still gives every entry.
// A folder loader whose first entry is `first`, or none when `first` is null.
void ExpectFirstEntry(const std::unique_ptr<Lurn::IXmlFileLoader>& folder, const char* first)
{
    if (!first) {
        EXPECT_EQ(folder, nullptr);
        return;
    }
    ASSERT_NE(folder, nullptr);
    auto entry = folder->begin();
    ASSERT_TRUE(*entry != *folder->end());
    EXPECT_EQ(entry->Path().filename(), first);
}

TEST(XmlFileLoader, NamesLookedUpInTheOpenFolder)
{
    TempDir dir;
    TempDir outside;
    WriteFile(outside.path / "o.xml", "<outside/>");
    WriteFile(dir.path / "x" / "sub" / "s.xml", "<inside/>");
    WriteFile(dir.path / "x" / "plain.xml", "<plain/>");
    fs::create_directory_symlink(outside.path, dir.path / "x" / "link");
    const struct {
        const char* name;
        const char* first; // the first file of the folder's loader; nullptr: none
    } cases[] = {
        {"missing", nullptr}, {"sub", "s.xml"}, {"plain.xml", nullptr}, {"link", nullptr}, {"sub", "s.xml"},
    };
    const XmlFileLoader root(dir.path);
    std::set<std::string> entries{"sub", "plain.xml", "link"};
    // Told to expect several lookups, the loader reads the names at the
    // first one: the answers are the same. So they are in a folder of a few
    // names and in one of more than are compared in turn.
    const struct {
        int fillers;
        bool expect;
    } runs[] = {{0, false}, {0, true}, {20, false}, {20, true}};
    for (const auto& [fillers, expect] : runs) {
        SCOPED_TRACE(std::to_string(fillers) + " fillers");
        for (int i = 0; i < fillers; ++i) {
            const std::string name = "filler" + std::to_string(i) + ".xml";
            WriteFile(dir.path / "x" / name, "<filler/>");
            entries.insert(name);
        }
        const auto x = root.Directory(dir.path / "x");
        ASSERT_NE(x, nullptr);
        if (expect)
            x->ExpectLookups();
        for (int round = 0; round < 2; ++round) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round) + (expect ? ", expected" : ""));
                StandIn::LogSink::Instance().Clear();
                StandIn::LogSink::Instance().SetMinLevel(0);
                ExpectFirstEntry(x->Directory(dir.path / "x" / c.name), c.first);
                EXPECT_EQ(TestSupport::Logged("Not following symbolic link \"" + (dir.path / "x" / "link").string()),
                          std::string_view(c.name) == "link");
            }
        }
        // The listing takes the names the lookups read.
        std::set<std::string> listed;
        auto it = x->begin();
        for (auto end = x->end(); *it != *end; ++*it)
            listed.insert(it->Path().filename().string());
        EXPECT_EQ(listed, entries);
    }
}

// A listed entry asked for a folder beside it is answered from the listing,
// read whole when it began: a name the listing lacks gives none (a folder
// made since is not looked up), one it holds is opened as before, and a
// link in its place is refused and recorded. Links among the entries are
// recorded as the walk reaches them.
TEST(XmlFileLoader, SiblingsLookedUpInTheListing)
{
    TempDir dir;
    TempDir outside;
    const fs::path x = dir.path / "x";
    WriteFile(x / "a.xml", "<a/>");
    WriteFile(x / "sub" / "s.xml", "<inside/>");
    WriteFile(x / "plain.xml", "<plain/>");
    fs::create_directory_symlink(outside.path, x / "link");
    const struct {
        const char* name;
        const char* first; // the first file of the folder's loader; nullptr: none
    } cases[] = {
        {"missing", nullptr}, {"sub", "s.xml"}, {"plain.xml", nullptr}, {"link", nullptr}, {"late", nullptr},
    };
    const auto linkRecorded = [&] {
        return TestSupport::Logged("Not following symbolic link \"" + (x / "link").string());
    };
    const XmlFileLoader root(dir.path);
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "by path");
        fs::remove_all(x / "late");
        const auto loader = held ? root.Directory(x) : std::make_unique<XmlFileLoader>(x);
        ASSERT_NE(loader, nullptr);
        StandIn::LogSink::Instance().Clear();
        StandIn::LogSink::Instance().SetMinLevel(0);
        std::set<std::string> listed;
        auto it = loader->begin();
        for (const auto last = loader->end(); *it != *last; ++*it) {
            const std::string name = it->Path().filename().string();
            listed.insert(name);
            EXPECT_EQ(linkRecorded(), name == "link");
            StandIn::LogSink::Instance().Clear();
            if (name != "a.xml")
                continue;
            WriteFile(x / "late" / "l.xml", "<late/>");
            for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                ExpectFirstEntry(it->Directory(x / c.name), c.first);
                EXPECT_EQ(linkRecorded(), std::string_view(c.name) == "link");
                StandIn::LogSink::Instance().Clear();
            }
        }
        EXPECT_EQ(listed, (std::set<std::string>{"a.xml", "sub", "plain.xml", "link"}));
    }
}

// A loader read ahead lists the entries its folder held then, each once,
// and loads its files (relative to the folder it was opened in, or by
// path); a link among them is recorded when the listing reaches it, not
// when the folder is read. The next listing reads anew.
TEST(XmlFileLoader, ReadAheadListsTheFolderAsItWas)
{
    TempDir dir;
    TempDir outside;
    const fs::path p = dir.path / "p";
    const fs::path x = p / "x";
    WriteFile(x / "a.xml", "<a/>");
    WriteFile(x / "sub" / "s.xml", "<inside/>");
    fs::create_directory_symlink(outside.path, x / "link");
    const std::string linkRecord = "Not following symbolic link " + Lurn::Quoted(x / "link");
    const XmlFileLoader root(dir.path);
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "in a held folder" : "by path");
        fs::remove(x / "late.xml");
        const auto parent = held ? root.Directory(p) : std::make_unique<XmlFileLoader>(p);
        const auto loader = parent->Directory(x);
        ASSERT_NE(loader, nullptr);
        StandIn::LogSink::Instance().Clear();
        StandIn::LogSink::Instance().SetMinLevel(0);
        loader->ReadAhead();
        EXPECT_FALSE(TestSupport::Logged(linkRecord));
        WriteFile(x / "late.xml", "<late/>");
        const auto list = [&] {
            std::multiset<std::string> listed;
            auto it = loader->begin();
            for (const auto last = loader->end(); *it != *last; ++*it) {
                const std::string name = it->Path().filename().string();
                listed.insert(name);
                if (name == "a.xml") {
                    EXPECT_TRUE(it->Load());
                }
                if (name == "sub")
                    ExpectFirstEntry(it->Directory(x / "sub"), "s.xml");
            }
            return listed;
        };
        EXPECT_EQ(list(), (std::multiset<std::string>{"a.xml", "sub", "link"}));
        EXPECT_EQ(StandIn::LogSink::Instance().Find(linkRecord).size(), 1u);
        EXPECT_EQ(list(), (std::multiset<std::string>{"a.xml", "late.xml", "sub", "link"}));
    }
}

} // namespace

// A folder of more entries than one read of the folder takes, and than a
// few lookups are worth, is listed whole, each entry once, whether lookups
// came first or not; a folder listed while its entries are walked leaves
// them intact, and its entries' lookups beside them find what is there.
TEST(XmlFileLoader, LargeFolderListedWhole)
{
    TempDir dir;
    const fs::path big = dir.path / "big";
    std::multiset<std::string> expected{"sub"};
    for (int i = 0; i < 1500; ++i) {
        const std::string name = "file-with-a-rather-long-name-" + std::to_string(i) + ".xml";
        WriteFile(big / name, "<x/>");
        expected.insert(name);
    }
    WriteFile(big / "sub" / "s.xml", "<s/>");
    const XmlFileLoader root(dir.path);
    for (const int lookups : {0, 2}) {
        SCOPED_TRACE(lookups);
        const auto loader = root.Directory(big);
        ASSERT_NE(loader, nullptr);
        for (int i = 0; i < lookups; ++i)
            ExpectFirstEntry(loader->Directory(big / "sub"), "s.xml");
        std::multiset<std::string> listed;
        auto it = loader->begin();
        for (const auto last = loader->end(); *it != *last; ++*it) {
            const std::string name = it->Path().filename().string();
            listed.insert(name);
            if (name != "sub")
                continue;
            ExpectFirstEntry(it->Directory(it->Path()), "s.xml");
            ExpectFirstEntry(it->Directory(big / "file-with-a-rather-long-name-7.xml"), nullptr);
            ExpectFirstEntry(it->Directory(big / "missing"), nullptr);
        }
        EXPECT_EQ(listed, expected);
    }
    // Entries looked up beside another in the large listing.
    const auto loader = root.Directory(big);
    ASSERT_NE(loader, nullptr);
    auto it = loader->begin();
    ASSERT_NE(it->Path().filename(), "sub");
    ExpectFirstEntry(it->Directory(big / "sub"), "s.xml");
    ExpectFirstEntry(it->Directory(big / "file-with-a-rather-long-name-1499.xml"), nullptr);
    ExpectFirstEntry(it->Directory(big / "file-with-a-rather-long-name-1500.xml"), nullptr);
}
