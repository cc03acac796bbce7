// Every row of the rewrite tables and of the directory tree, compared with
// a transcription kept as data (Tables/<kind>.tsv): element, states, child
// position, child count and handler kinds. The structural checks accept a
// table whose rows are consistent but wrong (two positions swapped, a count
// on the wrong element, a handler on its neighbour); this one does not.
//
// A file kind's data file has one row per transition, tab-separated:
//   from  element  to  position  count  enter  leave
// element "*" is the row for any other child; position and count are "-"
// when the parent's state lists none for the element; count is Const(n) or
// Bind(k); enter names the handler kind of the row ("-" for none); leave is
// "-" (no leave handler), "frees" (it only frees the element's variables) or
// the kind whose leave body runs. Tree.tsv has: from kind pattern to rewriter.
// Lines starting with "#" are comments.

#include "SaveFixture.h"

#include "Save/ProjectTree.h"
#include "Save/RewriteKinds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Lurn::Ebo::RewriteDescription;

using Fields = std::vector<std::string>;

// The data rows of one file, each split at tabs; empty when it cannot be read.
std::vector<Fields> ReadTable(const std::string& name, std::size_t columns)
{
    std::vector<Fields> rows;
    std::ifstream in(std::string(REWRITE_TABLES_DIR) + "/" + name + ".tsv");
    EXPECT_TRUE(in) << "cannot read the data file " << name << ".tsv";
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        Fields fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (fields.size() != columns) {
            ADD_FAILURE() << name << ".tsv line " << number << ": " << fields.size() << " columns, not " << columns;
            continue;
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

std::string CountText(const Lurn::XmlWriter::AtStack<unsigned>& source)
{
    if (const auto* constant = dynamic_cast<const Lurn::Constant<unsigned>*>(&source))
        return "Const(" + std::to_string(constant->value) + ")";
    if (const auto* bound = dynamic_cast<const Lurn::Value<unsigned, unsigned>*>(&source))
        return "Bind(" + std::to_string(bound->depth) + ")";
    return "another count source";
}

// One row of a file kind as the rewriter's tables hold it, in the data
// file's columns.
struct TableRow {
    std::string to, position = "-", count = "-", enter = "-", leave = "-";
};

std::map<std::pair<std::uint32_t, std::string>, TableRow> RowsOf(const RewriteDescription& d)
{
    std::map<std::pair<std::uint32_t, std::string>, TableRow> rows;
    for (const auto& [from, to] : d.transitions) {
        TableRow& row = rows[{from.state, from.tag}];
        row.to = std::to_string(to.next);
        if (to.enter)
            row.enter = "?"; // named below from the row that built it
        if (to.leave)
            row.leave = "frees";
    }
    for (const auto& built : d.rows) {
        const auto row = rows.find({built.from, built.element});
        if (row == rows.end())
            continue;
        if (row->second.enter != "-")
            row->second.enter = built.enterKind;
        if (row->second.leave != "-" && built.leaveKind != "None")
            row->second.leave = built.leaveKind;
    }
    // Positions and counts live in the parent's state; one that names an
    // element without a transition still makes a row.
    for (const auto& [state, names] : d.childOrder)
        for (const auto& [name, position] : names)
            rows[{state, name}].position = std::to_string(position);
    for (const auto& [state, names] : d.childCounts)
        for (const auto& [name, source] : names)
            rows[{state, name}].count = CountText(*source);
    return rows;
}

std::string Key(const std::string& kind, std::uint32_t from, const std::string& element)
{
    return kind + ": row " + std::to_string(from) + " \"" + (element.empty() ? "*" : element) + "\"";
}

TEST(RewriteTables, EveryRowMatchesItsFileKindsData)
{
    static const char* const columns[] = {"to", "position", "count", "enter", "leave"};
    std::set<std::string> kinds;
    for (const RewriteDescription* d : Lurn::Ebo::RewriteDescriptions()) {
        kinds.insert(d->kind);
        auto actual = RowsOf(*d);
        for (const Fields& row : ReadTable(d->kind, 7)) {
            const std::uint32_t from = std::stoul(row[0]);
            const std::string element = row[1] == "*" ? "" : row[1];
            const auto found = actual.find({from, element});
            if (found == actual.end()) {
                ADD_FAILURE() << Key(d->kind, from, element) << ": missing in the rewriter";
                continue;
            }
            const TableRow& have = found->second;
            const std::string values[] = {have.to, have.position, have.count, have.enter, have.leave};
            for (std::size_t column = 0; column < 5; ++column)
                EXPECT_EQ(values[column], row[column + 2])
                    << Key(d->kind, from, element) << ", column " << columns[column]
                    << ": the rewriter has the left value, the data the right";
            actual.erase(found);
        }
        for (const auto& [key, row] : actual)
            ADD_FAILURE() << Key(d->kind, key.first, key.second) << ": in the rewriter (to " << row.to
                          << ", position " << row.position << ", count " << row.count << ") but not in the data";
    }
    EXPECT_EQ(kinds.size(), 13u);
}

class RewriteTree : public SaveTest::SaveFixture {};

TEST_F(RewriteTree, EveryRowMatchesTheData)
{
    const auto& transitions = *Lurn::Ebo::EboProjectParser(record).GetTransitions();
    std::map<std::tuple<std::uint32_t, char, std::string>, std::string> rewriters;
    for (const auto& row : Lurn::Ebo::ProjectTreeRows())
        rewriters[{row.from, row.kind, row.pattern}] =
            row.rewriter == Lurn::Ebo::RewriterKind::None ? "-" : Lurn::Ebo::KindName(row.rewriter);

    std::set<std::tuple<std::uint32_t, char, std::string>> listed;
    for (const Fields& row : ReadTable("Tree", 5)) {
        const std::uint32_t from = std::stoul(row[0]);
        const char kind = row[1].at(0);
        const std::string& pattern = row[2];
        const std::string key = "tree: row " + row[0] + " " + row[1] + " \"" + pattern + "\"";
        listed.insert({from, kind, pattern});
        const auto found = transitions.find({from, kind, pattern});
        if (found == transitions.end()) {
            ADD_FAILURE() << key << ": missing in the tree";
            continue;
        }
        EXPECT_EQ(std::to_string(found->second.next), row[3]) << key << ", column to";
        EXPECT_EQ(rewriters[std::make_tuple(from, kind, pattern)], row[4]) << key << ", column rewriter";
        EXPECT_EQ(found->second.handler != nullptr, row[4] != "-") << key << ": handler of the walk";
    }
    for (const auto& [key, to] : transitions)
        if (!listed.count(std::make_tuple(key.state, key.kind, key.pattern)))
            ADD_FAILURE() << "tree: row " << key.state << " " << key.kind << " \"" << key.pattern
                          << "\": in the tree but not in the data";
}

} // namespace
