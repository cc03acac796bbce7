/*
 * Checks how DirRecurser walks a folder tree by a table of transitions, over the whole tree with
 * Recurse and down one path with Descend. The fixture builds a real tree on disk, and a TestWalker
 * hands the table to the base class and collects short notes from the handlers, such as
 * "F:projects/p.xml". The tests compare these notes, the returned result and the records in the
 * log sink, where level 2 holds warnings and level 3 errors. The sink is one shared instance, so
 * it has to be cleared before the records of a new case are read.
 */
#include "DirRecurser.h"

#include "StandInFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using Lurn::ArgumentStack;
using Lurn::DirRecurser;
using TestSupport::LoggedAt;
using TestSupport::TempDir;
using TestSupport::WriteFile;
namespace fs = boost::filesystem;

namespace {

class TestWalker : public DirRecurser {
public:
    // The table is kept by reference, so it must outlive the walker; the tests declare it first.
    TestWalker(const Transitions& t, fs::path walkRoot) : table(t), root(std::move(walkRoot)) {}

    const Transitions* GetTransitions() const override { return &table; }
    bool Invoke(Handler handler, ArgumentStack& stack, const fs::path& path) override
    {
        // Passing *this is what makes the unchecked downcast in Self valid. A false from the
        // handler goes back to the walk as a failure.
        return handler(*this, stack, path);
    }

    void Note(const std::string& kind, const fs::path& path)
    {
        // The path is made relative by its text alone, without resolving links, so a file reached
        // through the alias link is noted as projects/alias/s.xml and not as projects/sub/s.xml.
        notes.push_back(kind + ":" + path.lexically_relative(root).generic_string());
    }

    std::vector<std::string> notes;
    std::vector<bool> lentFile; // per file handled: its descriptor was lent

private:
    const Transitions& table;
    const fs::path root;
};

// A path as log texts write it (the test paths hold no '"' or '&').
std::string Q(const fs::path& path) { return "\"" + path.string() + "\""; }

TestWalker& Self(DirRecurser& walker) { return static_cast<TestWalker&>(walker); }

// What a directory keeps on the stack until its frame closes.
struct Opened {
    // A cleanup gets only the stack, neither walker nor path, so OpenDir stores both here for
    // CloseDir.
    TestWalker* walker = nullptr;
    fs::path path;
};

bool NoteStart(DirRecurser& w, ArgumentStack&, const fs::path&)
{
    Self(w).notes.push_back("S");
    return true;
}
bool NoteDir(DirRecurser& w, ArgumentStack&, const fs::path& p)
{
    Self(w).Note("D", p);
    return true;
}
bool OpenDir(DirRecurser& w, ArgumentStack& s, const fs::path& p)
{
    Self(w).Note("D", p);
    s.Push<Opened>() = {&Self(w), p};
    return true;
}
void CloseDir(ArgumentStack& s)
{
    const Opened& opened = s.Get<Opened>(1);
    opened.walker->Note("C", opened.path);
    // Pop comes last because opened is bound to the entry that it removes. Without it the pushed
    // entry would stay behind, which the walker reports as a logic_error.
    s.Pop();
}
// Files named "bad..." fail to be handled.
bool NoteXml(DirRecurser& w, ArgumentStack&, const fs::path& p)
{
    Self(w).Note("F", p);
    // The note is written before the result is known, so a failing file shows up in the notes too.
    // Searching from position 0 tests the prefix: "bad.xml" gives 0 and fails, "p.xml" gives npos
    // and succeeds.
    return p.filename().string().rfind("bad", 0) != 0;
}
// The same, noting also whether the walker lent a descriptor of the file
// itself, at its start, with that file's status.
bool NoteXmlAndFile(DirRecurser& w, ArgumentStack& s, const fs::path& p)
{
    struct stat lent {}, named {};
    char start[4] = {};
    const int fd = w.HandledFile();
    const struct stat* status = w.HandledFileStatus();
    // The order matters: fd and status are tested before they are used, and read comes last. The
    // test files hold just the four bytes "<a/>", so a descriptor not at its start would yield
    // fewer than 4. lstat looks at the last name itself, so for ln.xml a descriptor of the link's
    // target does not count as the same file.
    const bool same = fd >= 0 && ::fstat(fd, &lent) == 0 && ::lstat(p.c_str(), &named) == 0 &&
                      lent.st_ino == named.st_ino && lent.st_dev == named.st_dev && status &&
                      status->st_ino == named.st_ino && status->st_dev == named.st_dev &&
                      status->st_size == named.st_size && ::read(fd, start, sizeof start) == 4 &&
                      std::string(start, 4) == "<a/>";
    // Recorded before NoteXml decides the result, so bad.xml gets an entry as well.
    Self(w).lentFile.push_back(same);
    return NoteXml(w, s, p);
}
// The kinds "X", "F" and "A" show which row was chosen: exact.xml fits all three file patterns of
// state 2, yet only this handler may note it.
bool NoteExact(DirRecurser& w, ArgumentStack&, const fs::path& p)
{
    Self(w).Note("X", p);
    return true;
}
bool NoteAny(DirRecurser& w, ArgumentStack&, const fs::path& p)
{
    Self(w).Note("A", p);
    return true;
}
// Leaves an int that nothing pops when its row has no cleanup.
bool PushOnly(DirRecurser&, ArgumentStack& s, const fs::path&)
{
    s.Push<int>();
    return true;
}

// Each row maps a state, an entry kind and a name pattern to the next state, a handler and a
// cleanup. For projects/sub/s.xml the states run 0, 1, 2, 3, 9. The more specific pattern wins, so
// "closed" is not taken by "*"; it leads to state 0, which has only an 'S' row, and nothing inside
// it can match. State 3 has no 'D' row, so folders below it would match nothing.
const DirRecurser::Transitions tree = {
    {{0, 'S', "*"}, {1, NoteStart, nullptr}},
    {{1, 'D', "projects"}, {2, NoteDir, nullptr}},
    {{2, 'D', "*"}, {3, OpenDir, CloseDir}},
    {{2, 'D', "closed"}, {0, NoteDir, nullptr}},
    {{2, 'F', "*"}, {9, NoteAny, nullptr}},
    {{2, 'F', "*.xml"}, {9, NoteXml, nullptr}},
    {{2, 'F', "exact.xml"}, {9, NoteExact, nullptr}},
    {{3, 'F', "*.xml"}, {9, NoteXml, nullptr}},
};

// root/projects holds files matched by the exact, "*.xml" and "*" rows, a
// folder the walker enters, one it must not enter, an empty one, links and
// a fifo; root/other matches no row.
class DirRecurserTest : public ::testing::Test {
protected:
    DirRecurserTest()
    {
        StandIn::LogSink::Instance().Clear();
        StandIn::LogSink::Instance().SetMinLevel(0);
        for (const char* file : {"projects/p.xml", "projects/exact.xml", "projects/notes", "projects/bad.xml",
                                 "projects/sub/s.xml", "projects/sub/skip.txt", "projects/closed/hidden.xml",
                                 "other/o.xml", "top.xml"})
            WriteFile(root / file, "<a/>");
        // Lies beside root and not in it, so the link made to it below leads out of the walked
        // tree.
        WriteFile(base.path / "outside.xml", "<a/>");
        fs::create_directories(root / "projects/empty");
        fs::create_symlink(root / "projects/p.xml", root / "projects/ln.xml");
        fs::create_symlink(root / "projects/sub", root / "projects/alias");
        // The target gone.xml is never created, which leaves the link dangling.
        fs::create_symlink(root / "projects/gone.xml", root / "projects/dangling.xml");
        fs::create_symlink(base.path / "outside.xml", root / "projects/outside.xml");
        fs::create_symlink(root / "projects", root / "projects/loop");
        ::mkfifo((root / "projects/fifo.xml").c_str(), 0600);
    }

    TempDir base;
    // Initialised from base, so base must stay declared before it.
    const fs::path root = base.path / "root";
};

TEST_F(DirRecurserTest, RecurseVisitsWhatTheTableReaches)
{
    TestWalker walker(tree, root);
    EXPECT_FALSE(walker.Recurse(root)); // bad.xml failed, the walk went on

    std::vector<std::string> notes = walker.notes;
    // A missing note yields notes.size(), so a comparison against it could pass by accident; the
    // comparison with the full list below rules that out. The lambda refers to notes itself, so
    // positions mean call order only until the sort.
    const auto at = [&](const std::string& note) {
        return std::find(notes.begin(), notes.end(), note) - notes.begin();
    };
    // A directory's handler runs before its contents, its cleanup after them.
    EXPECT_LT(at("D:projects/sub"), at("F:projects/sub/s.xml"));
    EXPECT_LT(at("F:projects/sub/s.xml"), at("C:projects/sub"));
    EXPECT_EQ(notes.front(), "S");

    // The order in which siblings are listed is not fixed, so only the sorted notes can be
    // compared with a fixed list.
    std::sort(notes.begin(), notes.end());
    // ln.xml and alias are followed because they lead to places inside root, and s.xml therefore
    // appears twice. The fifo, the dangling link, skip.txt, top.xml and everything under other and
    // closed leave no file note.
    const std::vector<std::string> expected = {
        "A:projects/notes",    "C:projects/alias",    "C:projects/empty", "C:projects/sub",
        "D:projects",          "D:projects/alias",    "D:projects/closed", "D:projects/empty",
        "D:projects/sub",      "F:projects/alias/s.xml", "F:projects/bad.xml", "F:projects/ln.xml",
        "F:projects/p.xml",    "F:projects/sub/s.xml", "S",               "X:projects/exact.xml",
    };
    EXPECT_EQ(notes, expected);

    const fs::path projects = root / "projects";
    std::vector<std::string> warnings = LoggedAt(2);
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(warnings, (std::vector<std::string>{"Not following symbolic link " + Q(projects / "loop"),
                                                  "Not following symbolic link " + Q(projects / "outside.xml")}));
    // One failing file gives one error, while the refused links above count only as warnings.
    EXPECT_EQ(LoggedAt(3), std::vector<std::string>{"Handler failed for " + Q(projects / "bad.xml")});
}

TEST_F(DirRecurserTest, DescendFollowsOnePath)
{
    struct Case {
        fs::path relative;
        bool result;
        std::vector<std::string> notes;
        std::string error; // the level-3 record, with the quoted path left off
    };
    const fs::path p = root / "projects";
    // A true result does not mean that a handler ran: top.xml and skip.txt exist but match no row,
    // which is no error. A folder that leads nowhere is one, as with other and closed. Malformed
    // paths are refused before even the start handler runs, hence their empty notes, whereas
    // ".p.xml" and "..p" are ordinary names that merely do not exist. The cleanup runs on failure
    // too, as "C:projects/empty" shows.
    const std::vector<Case> cases = {
        {"projects/p.xml", true, {"S", "D:projects", "F:projects/p.xml"}, ""},
        {"projects/sub/s.xml", true, {"S", "D:projects", "D:projects/sub", "F:projects/sub/s.xml", "C:projects/sub"}, ""},
        {"projects/alias/s.xml", true, {"S", "D:projects", "D:projects/alias", "F:projects/alias/s.xml", "C:projects/alias"}, ""},
        {"top.xml", true, {"S"}, ""},
        {"projects/sub/skip.txt", true, {"S", "D:projects", "D:projects/sub", "C:projects/sub"}, ""},
        {"projects/bad.xml", false, {"S", "D:projects", "F:projects/bad.xml"}, "Handler failed for " + Q(p / "bad.xml")},
        {"projects/closed/hidden.xml", false, {"S", "D:projects", "D:projects/closed"},
         "Invalid stack state when descending at " + Q(p / "closed")},
        {"projects/empty/x.xml", false, {"S", "D:projects", "D:projects/empty", "C:projects/empty"},
         "Invalid stack state when descending at " + Q(p / "empty")},
        {"other/o.xml", false, {"S"}, "Invalid stack state when descending at " + Q(root / "other")},
        {"missing/x.xml", false, {"S"}, "Not a directory: " + Q(root / "missing")},
        {"projects/p.xml/x.xml", false, {"S", "D:projects"}, "Not a directory: " + Q(p / "p.xml")},
        {"projects/missing.xml", false, {"S", "D:projects"}, "Not a file: " + Q(p / "missing.xml")},
        {"projects/sub", false, {"S", "D:projects"}, "Not a file: " + Q(p / "sub")},
        {"projects/outside.xml", false, {"S", "D:projects"},
         "Not following symbolic link " + Q(p / "outside.xml")},
        {"projects/../projects/p.xml", false, {}, "Invalid relative path: \"projects/../projects/p.xml\""},
        {"./projects/p.xml", false, {}, "Invalid relative path: \"./projects/p.xml\""},
        {"projects//./p.xml", false, {}, "Invalid relative path: \"projects//./p.xml\""},
        {"projects/p.xml/..", false, {}, "Invalid relative path: \"projects/p.xml/..\""},
        {"projects/sub/", false, {}, "Invalid relative path: \"projects/sub/\""},
        {"/projects/p.xml", false, {}, "Invalid relative path: \"/projects/p.xml\""},
        {"projects/.p.xml", false, {"S", "D:projects"}, "Not a file: " + Q(p / ".p.xml")},
        {"projects/..p/x.xml", false, {"S", "D:projects"}, "Not a directory: " + Q(p / "..p")},
    };
    for (const auto& c : cases) {
        StandIn::LogSink::Instance().Clear();
        TestWalker walker(tree, root);
        EXPECT_EQ(walker.Descend(root, c.relative), c.result) << c.relative;
        EXPECT_EQ(walker.notes, c.notes) << c.relative;
        const auto errors = StandIn::LogSink::Instance().Records();
        if (c.error.empty()) {
            EXPECT_TRUE(LoggedAt(3).empty()) << c.relative;
        } else {
            // ASSERT leaves the test on a mismatch, so errors.back() is not reached without a
            // record.
            ASSERT_EQ(LoggedAt(3), std::vector<std::string>{c.error}) << c.relative;
            EXPECT_EQ(errors.back().function, "Descend");
            EXPECT_EQ(errors.back().file, "DirRecurser.cpp");
        }
    }

    // An existing root without entries fails with an error of its own that names no path, unlike
    // missing/x.xml in the filled tree.
    TempDir empty;
    TestWalker walker(tree, empty.path);
    StandIn::LogSink::Instance().Clear();
    EXPECT_FALSE(walker.Descend(empty.path, "projects/p.xml"));
    EXPECT_EQ(LoggedAt(3), std::vector<std::string>{"Invalid initial stack state."});
}

// Directories whose rows run nothing are not listed on the way down; the
// descent still refuses what the full walk refuses.
TEST_F(DirRecurserTest, DescendThroughPlainDirectoriesKeepsEveryCheck)
{
    // Same states as in tree, but only the file rows run anything, so a descent leaves one note at
    // most. State 2 has no "*" row for files here, so projects/notes succeeds without a note.
    const DirRecurser::Transitions plain = {
        {{0, 'S', "*"}, {1, nullptr, nullptr}},
        {{1, 'D', "projects"}, {2, nullptr, nullptr}},
        {{2, 'D', "*"}, {3, nullptr, nullptr}},
        {{2, 'D', "closed"}, {0, nullptr, nullptr}},
        {{2, 'F', "*.xml"}, {9, NoteXmlAndFile, nullptr}},
        {{3, 'F', "*.xml"}, {9, NoteXmlAndFile, nullptr}},
    };
    struct Case {
        fs::path relative;
        std::string note; // the file handler's, if it ran
        std::string error; // the level-3 record; empty for success
        bool lent = false; // the handler got the file's descriptor: no link on the way
    };
    const fs::path p = root / "projects";
    // A doubled slash is accepted and vanishes from the noted path. Files behind a link inside
    // root are still handled, but without a lent descriptor. fifo.xml fits "*.xml" by name and is
    // refused for its type.
    const std::vector<Case> cases = {
        {"projects/p.xml", "F:projects/p.xml", "", true},
        {"projects/sub/s.xml", "F:projects/sub/s.xml", "", true},
        {"projects//sub/s.xml", "F:projects/sub/s.xml", "", true},
        {"projects/alias/s.xml", "F:projects/alias/s.xml", ""},
        {"projects/ln.xml", "F:projects/ln.xml", ""},
        {"projects/notes", "", ""},
        {"top.xml", "", ""},
        {"projects/bad.xml", "F:projects/bad.xml", "Handler failed for " + Q(p / "bad.xml"), true},
        {"projects//bad.xml", "F:projects/bad.xml", "Handler failed for " + Q(p / "bad.xml"), true},
        {"projects/outside.xml", "", "Not following symbolic link " + Q(p / "outside.xml")},
        {"projects/loop/p.xml", "", "Not following symbolic link " + Q(p / "loop")},
        {"projects/dangling.xml", "", "Not a file: " + Q(p / "dangling.xml")},
        {"projects/fifo.xml", "", "Not a file: " + Q(p / "fifo.xml")},
        {"projects/missing.xml", "", "Not a file: " + Q(p / "missing.xml")},
        {"projects/p.xml/x.xml", "", "Not a directory: " + Q(p / "p.xml")},
        {"projects/closed/hidden.xml", "", "Invalid stack state when descending at " + Q(p / "closed")},
        {"projects/empty/x.xml", "", "Invalid stack state when descending at " + Q(p / "empty")},
        {"other/o.xml", "", "Invalid stack state when descending at " + Q(root / "other")},
    };
    for (const auto& c : cases) {
        StandIn::LogSink::Instance().Clear();
        TestWalker walker(plain, root);
        // An empty error text doubles as the expected success.
        EXPECT_EQ(walker.Descend(root, c.relative), c.error.empty()) << c.relative;
        EXPECT_EQ(walker.notes, c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note})
            << c.relative;
        EXPECT_EQ(LoggedAt(3), c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error})
            << c.relative;
        EXPECT_EQ(walker.lentFile, c.note.empty() ? std::vector<bool>{} : std::vector<bool>{c.lent}) << c.relative;
        // The descriptor and status are lent only while the handler runs; after success and
        // failure alike nothing remains set.
        EXPECT_EQ(walker.HandledFile(), -1);
        EXPECT_EQ(walker.HandledFileStatus(), nullptr);
    }
}

TEST_F(DirRecurserTest, VariableLeftOnTheStackRaises)
{
    const DirRecurser::Transitions leaking = {
        {{0, 'S', "*"}, {1, nullptr, nullptr}},
        {{1, 'D', "projects"}, {2, PushOnly, nullptr}},
    };
    // Both ways of walking must notice the int that PushOnly leaves at projects.
    for (const bool descend : {false, true}) {
        TestWalker walker(leaking, root);
        // Caught by hand so that the message can be compared too; ADD_FAILURE reports a walk that
        // returns normally.
        try {
            descend ? walker.Descend(root, "projects/p.xml") : walker.Recurse(root);
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "BUG: Stack not empty, memory leak detected!");
        }
    }
}

TEST_F(DirRecurserTest, RootWithoutStartRowVisitsNothing)
{
    // State 0 has no row here, so the row of state 1 is never reached. Recurse counts this as
    // success.
    const DirRecurser::Transitions noStart = {{{1, 'D', "projects"}, {2, NoteDir, nullptr}}};
    TestWalker walker(noStart, root);
    EXPECT_TRUE(walker.Recurse(root));
    EXPECT_TRUE(walker.notes.empty());
}

} // namespace
