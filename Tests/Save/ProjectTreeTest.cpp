// Following files down the project layout: which file kind's rewriter a
// path reaches, and which paths the layout does not lead to.

#include "Save/ProjectTree.h"

#include "SaveFixture.h"

#include <map>

namespace SaveTest {
namespace {

using Lurn::DirRecurser;
using Lurn::Ebo::RewriterKind;
using TestSupport::WriteFile;

// Walks with the project layout but records the kind of each file handler
// it meets instead of rewriting.
class RecordingWalker final : public DirRecurser {
public:
    // Turns the layout's table round, from handler to file kind, by looking up the transition of
    // each row. Rows without a rewriter are left out. Rows that share a handler must name the same
    // kind, since a later row overwrites an earlier one.
    explicit RecordingWalker(const Lurn::Ebo::EboDom& dom) : layout(dom)
    {
        for (const auto& row : Lurn::Ebo::ProjectTreeRows())
            if (row.rewriter != RewriterKind::None)
                kinds[layout.GetTransitions()->at({row.from, row.kind, row.pattern}).handler] = row.rewriter;
    }
    // The walk follows the real transitions of the layout; only what happens on arrival at a file
    // is replaced, in Invoke.
    const Transitions* GetTransitions() const override { return layout.GetTransitions(); }
    bool Invoke(Handler handler, Lurn::ArgumentStack&, const fs::path& path) override
    {
        // at() throws for a handler that no rewriter row names, so an unexpected call fails the
        // test instead of being recorded under a wrong kind. Reporting success each time leaves
        // the result of a walk to depend on the layout alone.
        met.push_back({kinds.at(handler), path});
        return true;
    }

    // Serves only as the source of the transitions; its handlers are compared as keys and not run
    // here.
    Lurn::Ebo::EboProjectParser layout;
    std::map<Handler, RewriterKind> kinds;
    // Holds one entry per call, so a file met twice shows up twice.
    std::vector<std::pair<RewriterKind, fs::path>> met;
};

class ProjectTree : public SaveFixture {};

TEST_F(ProjectTree, FilesLeadToTheRewriterOfTheirKind)
{
    const std::string p = "projects/$" + projectId;
    const std::string sub = p + "/projectparts/$pp/devices/$d/subdevices/$s";
    struct Case {
        std::string path;
        // Independent of the kind: true with None means that the layout knows the path but no
        // rewriter runs, while false means that the layout does not lead there at all.
        bool descends;
        RewriterKind kind; // None: no rewriter runs
    };
    // The row ending in ".XML" differs from the first row only in the case of the extension and
    // reaches no rewriter, so the match is case-sensitive.
    const Case cases[] = {
        {"projects/$" + projectId + ".xml", true, RewriterKind::Projects},
        {"objectrefs/$r.xml", true, RewriterKind::ObjectRefs},
        {p + "/projectparts/$pp.xml", true, RewriterKind::ProjectParts},
        {p + "/channelviews/$v.xml", true, RewriterKind::ChannelViews},
        {p + "/users/$u.xml", true, RewriterKind::Users},
        {p + "/typedelements/$a.xml", true, RewriterKind::TypedElements},
        {p + "/typedelements/$a/typedelements/$b/typedelements/$c.xml", true, RewriterKind::TypedElements},
        {sub + "/channels/$c.xml", true, RewriterKind::Channel},
        {sub + "/channels/$c/knxdatapoints/$k.xml", true, RewriterKind::KnxDatapoints},
        {sub + "/channels/$c/devicedatapoints/$k.xml", true, RewriterKind::DeviceDataPoints},
        {sub + "/channels/$c/internaldatapoints/$k.xml", true, RewriterKind::InternalDatapoints},
        {sub + "/genericcomponents/$g.xml", true, RewriterKind::GenericComponents},
        {sub + "/genericcomponents/$g/channelrefs/$r.xml", true, RewriterKind::ChannelRef},
        {sub + "/genericcomponents/$g/genericsubcomponents/$s.xml", true, RewriterKind::GenericSubComponents},
        {sub + "/genericcomponents/$g/genericsubcomponents/$s/channels/$c.xml", true, RewriterKind::Channel},
        {sub + "/genericcomponents/$g/genericsubcomponents/$s/channels/$c/knxdatapoints/$k.xml", true,
         RewriterKind::KnxDatapoints},
        {sub + "/components/$k/channels/$c.xml", true, RewriterKind::Channel},
        // Matched, never rewritten.
        {sub + "/components/$k.xml", true, RewriterKind::None},
        {p + "/projectparts/$pp/devices/$d.xml", true, RewriterKind::None},
        {p + "/channelviews/$v/devices/$a.assoc", true, RewriterKind::None},
        {p + "/channelviews/$v/datapointviews/$w.xml", true, RewriterKind::None},
        {p + "/applications/$a/files/$f.bin", true, RewriterKind::None},
        {p + "/usergroups/$g.xml", true, RewriterKind::None},
        {p + "/projectsettings/$s.xml", true, RewriterKind::None},
        {"projects/$" + projectId + ".XML", true, RewriterKind::None},
        {sub + "/channels/$c/loose.xml", true, RewriterKind::None},
        // Off the layout.
        {p + "/channels/$c.xml", false, RewriterKind::None},
        {"other/$x.xml", false, RewriterKind::None},
    };
    for (const Case& c : cases) {
        // Files of earlier rows stay on disk. A single entry in met therefore also shows that the
        // descent kept to the given path and did not visit its neighbours.
        WriteFile(configRoot / c.path, "<x/>");
        // A new walker for each row, so that met starts out empty.
        RecordingWalker walker(record);
        EXPECT_EQ(walker.Descend(configRoot, c.path), c.descends) << c.path;
        if (c.kind == RewriterKind::None) {
            EXPECT_TRUE(walker.met.empty()) << c.path;
        } else {
            // Fatal, because the next lines read the first entry, which must exist.
            ASSERT_EQ(walker.met.size(), 1u) << c.path;
            EXPECT_EQ(walker.met[0].first, c.kind) << c.path;
            EXPECT_EQ(walker.met[0].second, configRoot / c.path);
        }
    }
    // Caused by the rows off the layout, for which Descend returns false.
    EXPECT_TRUE(Logged("Invalid stack state when descending at "));
}

TEST_F(ProjectTree, WholeWalkMeetsEveryRewrittenFileOnce)
{
    const std::string p = "projects/$" + projectId;
    WriteFile(configRoot / (p + ".xml"), "<x/>");
    WriteFile(configRoot / (p + "/projectparts/$a.xml"), "<x/>");
    WriteFile(configRoot / (p + "/projectparts/$b.xml"), "<x/>");
    // There is no $t.xml beside the folder $t; the walk must go down into the folder all the same.
    WriteFile(configRoot / (p + "/typedelements/$t/typedelements/$u.xml"), "<x/>");
    WriteFile(configRoot / (p + "/channels/$c.xml"), "<x/>"); // a folder at the wrong level
    RecordingWalker walker(record);
    // The misplaced channels folder is passed over and does not make the walk fail.
    EXPECT_TRUE(walker.Recurse(configRoot));
    std::map<RewriterKind, int> counts;
    for (const auto& [kind, path] : walker.met)
        ++counts[kind];
    EXPECT_EQ(counts[RewriterKind::Projects], 1);
    EXPECT_EQ(counts[RewriterKind::ProjectParts], 2);
    EXPECT_EQ(counts[RewriterKind::TypedElements], 1);
    // One project, two project parts and one typed element make 4, so the file under channels was
    // not met and none was met twice.
    EXPECT_EQ(walker.met.size(), 4u);
}

} // namespace
} // namespace SaveTest
