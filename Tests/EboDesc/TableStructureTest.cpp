// Structural checks over every rewrite table and the project tree, so that
// a mistyped row fails here.

#include "Save/ProjectTree.h"
#include "Save/RewriteKinds.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

using Lurn::Ebo::RewriteDescription;

// Each row must start in a state that an earlier row reached and lead to a state that no earlier
// row reached. Together the two checks make the table a tree rooted at state 1, and they fix the
// row order too: a parent row has to stand before its children.
TEST(TableStructure, EveryRewriterTableIsATreeWithBindsInScope)
{
    ASSERT_FALSE(Lurn::Ebo::RewriteDescriptions().empty());
    for (const RewriteDescription* d : Lurn::Ebo::RewriteDescriptions()) {
        SCOPED_TRACE(d->kind);
        // Two rows with the same state and element share one transition, which leaves transitions
        // smaller than rows.
        EXPECT_EQ(d->rows.size(), d->transitions.size()) << "a (state, element) pair appears twice";
        std::set<std::uint32_t> reached{1};
        std::map<std::uint32_t, std::size_t> depth{{1, 0}}; // stack entries inside an element of that state
        std::size_t roots = 0;
        for (const auto& row : d->rows) {
            EXPECT_TRUE(reached.count(row.from)) << row.element << ": state " << row.from << " not reached yet";
            EXPECT_TRUE(reached.insert(row.to).second) << row.element << ": state " << row.to << " entered twice";
            roots += row.from == 1;
            // The depth adds up along the path from the root. If the root row pushes 2 and its
            // child row pushes 1, the child's state has depth 3, so the child row may read 3
            // variables but not 4. A row's own pushes count for its own reads.
            depth[row.to] = depth[row.from] + row.pushes;
            EXPECT_LE(row.reads, depth[row.to]) << row.element << " reads more variables than are in scope";
        }
        EXPECT_EQ(roots, 1u);
        for (const auto& [state, names] : d->childOrder) {
            EXPECT_TRUE(reached.count(state)) << "child order of unknown state " << state;
            // The set starts empty for each state, so a position may recur under another state but
            // not within one.
            std::set<unsigned> positions;
            for (const auto& row : d->orderRows)
                if (row.state == state) {
                    EXPECT_TRUE(positions.insert(row.position).second) << row.element << ": position used twice";
                }
        }
        for (const auto& row : d->countRows) {
            EXPECT_TRUE(reached.count(row.state)) << row.element << ": count in unknown state";
            // A bind equal to the depth still passes. For a state without an entry, operator[]
            // yields depth 0, so a bind above 0 is reported there as well.
            EXPECT_LE(row.bind, depth[row.state]) << row.element << ": Bind(" << row.bind << ") beyond the stack";
        }
    }
}

// The numbers pin the size of each table. A row, handler, position or count that is added or
// removed on purpose has to be matched here.
TEST(TableStructure, EachKindHasItsRowsHandlersPositionsAndCounts)
{
    struct Expected {
        std::string root;
        std::size_t rows, enter, leave, positions, counts;
    };
    const std::map<std::string, Expected> kinds{
        {"Projects", {"conf:Project", 34, 6, 0, 0, 0}},
        {"ObjectRefs", {"conf:ObjectRef", 14, 10, 2, 12, 2}},
        {"ChannelViews", {"conf:ChannelView", 23, 11, 4, 19, 4}},
        {"ProjectParts", {"conf:ProjectPart", 20, 13, 1, 19, 0}},
        {"TypedElements", {"conf:TypedElement", 30, 9, 2, 27, 2}},
        {"Users", {"conf:User", 30, 19, 1, 29, 12}},
        {"GenericComponents", {"conf:GenericComponent", 23, 13, 5, 14, 4}},
        {"GenericSubComponents", {"conf:GenericSubComponent", 16, 8, 4, 12, 4}},
        {"ChannelRef", {"conf:ChannelRef", 19, 10, 4, 15, 4}},
        {"KnxDatapoints", {"conf:KnxDataPoint", 40, 13, 2, 38, 1}},
        {"DeviceDataPoints", {"conf:DeviceDataPoint", 38, 14, 2, 36, 2}},
        {"InternalDatapoints", {"conf:InternalDataPoint", 31, 4, 1, 30, 0}},
        {"Channel", {"conf:Channel", 79, 64, 21, 62, 57}}, // with the row for the older scene layout
    };
    std::set<std::string> seen;
    for (const RewriteDescription* d : Lurn::Ebo::RewriteDescriptions()) {
        // A rewriter whose kind is not listed is passed over and does not fail the test. The
        // opposite case, a listed kind without a rewriter, shows only in the size comparison after
        // the loop.
        const auto expected = kinds.find(d->kind);
        if (expected == kinds.end())
            continue;
        seen.insert(d->kind);
        SCOPED_TRACE(d->kind);
        std::size_t enter = 0, leave = 0;
        for (const auto& [from, to] : d->transitions) {
            enter += to.enter != nullptr;
            leave += to.leave != nullptr;
        }
        EXPECT_EQ(d->rootElement, expected->second.root);
        EXPECT_EQ(d->rows.size(), expected->second.rows);
        EXPECT_EQ(enter, expected->second.enter);
        EXPECT_EQ(leave, expected->second.leave);
        EXPECT_EQ(d->orderRows.size(), expected->second.positions);
        EXPECT_EQ(d->countRows.size(), expected->second.counts);
    }
    EXPECT_EQ(seen.size(), kinds.size()) << "a kind of the list has no rewriter";
}

// This tree starts at state 0, and a row marked again may lead back to an entered state, which the
// rewriter tables do not allow.
TEST(TableStructure, ProjectTreeRows)
{
    const auto& rows = Lurn::Ebo::ProjectTreeRows();
    EXPECT_EQ(rows.size(), 162u);
    std::set<std::uint32_t> entered{0};
    std::map<char, int> kinds;
    std::set<std::tuple<std::uint32_t, char, std::string>> keys;
    int handlers = 0;
    std::uint32_t highest = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + " " + row.kind + " " + row.pattern);
        EXPECT_TRUE(keys.insert({row.from, row.kind, row.pattern}).second);
        ++kinds[row.kind];
        handlers += row.rewriter != Lurn::Ebo::RewriterKind::None;
        EXPECT_NE(row.to, 0u);
        highest = std::max(highest, row.to);
        if (!row.again) {
            EXPECT_TRUE(entered.insert(row.to).second) << "state " << row.to << " entered twice";
        }
        EXPECT_TRUE(row.kind == 'D' || row.rewriter == Lurn::Ebo::RewriterKind::None || row.kind == 'F');
    }
    // Every row starts in a state that some row enters; loops go back to entered states.
    for (const auto& row : rows) {
        // This needs a second pass because entered must be complete first: here a row may stand
        // before the one that enters its state.
        EXPECT_TRUE(entered.count(row.from)) << row.from;
        if (row.again) {
            EXPECT_TRUE(entered.count(row.to)) << row.to;
        }
    }
    // State 0 and 158 entered states make 159. With 158 as the highest number, the states run from
    // 0 to 158 without a gap. Of the 162 rows, 158 enter a new state, which leaves 4 that loop
    // back.
    EXPECT_EQ(entered.size(), 159u);
    EXPECT_EQ(highest, 158u);
    // 1 + 92 + 69 gives the 162 rows, so a row of a fourth kind would upset one of these counts.
    EXPECT_EQ(kinds['S'], 1);
    EXPECT_EQ(kinds['D'], 92);
    EXPECT_EQ(kinds['F'], 69);
    EXPECT_EQ(handlers, 13);
    // A file row's state is the file's own: nothing starts from it.
    for (const auto& file : rows) {
        if (file.kind != 'F')
            continue;
        for (const auto& row : rows) {
            EXPECT_NE(row.from, file.to);
        }
    }
}

} // namespace
