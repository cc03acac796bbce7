// Whole-file expected outputs of the rewriters on the shipped sample: the
// sample is loaded, changed on the device through the save hooks (so that
// the handlers of each file kind write values of their own), saved whole,
// and each file below must equal its golden file in Golden/ byte for byte,
// but for the modification time stamps, which are the time of the save.
//
// After a deliberate change of the rewriters' output, rewrite the golden
// files with
//     EBO_UPDATE_GOLDEN=1 ctest --test-dir build -R GoldenOutputs
// and read the difference (git diff Tests/Save/Golden) before committing it.

#include "Lifecycle/EboConfigLib.h"

#include "ChangeList.h"
#include "SampleProject.h"
#include "StandInFixture.h"

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using nlohmann::json;

// Elements that the planning tool writes and the sample's files lack, added
// at the end of the root before the load, so that their handlers have them
// to fill, move or remove.
const struct Addition {
    const char* guid;
    // Inserted as raw text without any check, so it has to be well-formed XML and use the prefix
    // conf: that the file's root declares.
    const char* elements;
} additions[] = {
    {"c2e8a4f6-1b3d-4e7a-9f5c-6d2b8e0a4c17", "<conf:LastModified>2020-01-01T00:00:00.0000000Z</conf:LastModified>"},
    {"3c6f1d2e-7a4b-4e59-8b1c-2d9e5f0a7b61",
     "<conf:ResetPassword>true</conf:ResetPassword><conf:AccessTimeFrom2>08:00</conf:AccessTimeFrom2>"
     "<conf:LastModified>2020-01-01T00:00:00.0000000Z</conf:LastModified>"},
    {"1c7e4a9d-6b2f-4d8c-a5e3-8f0b2d6c9a6f",
     "<conf:Parameters><conf:Gone>1</conf:Gone><conf:Mode ParameterSet=\"Component\">a</conf:Mode></conf:Parameters>"
     "<conf:ConfigurationChangeTracking><conf:EboChangeId>old</conf:EboChangeId><conf:ConfigurationResult>"
     "<conf:State>Pending</conf:State><conf:Timestamp/><conf:SuccessConfigurationId/></conf:ConfigurationResult>"
     "</conf:ConfigurationChangeTracking>"},
    {"7a4d1f6c-3b8e-4c2a-9d5f-2e6b0a8d4c8b",
     "<conf:ListenerGroupAddresses><conf:GroupAddress>5</conf:GroupAddress></conf:ListenerGroupAddresses>"
     "<conf:SizeInBit>1</conf:SizeInBit>"},
    {"37ee1d2e-3866-5f8c-99d3-069443a4b3ee",
     "<conf:KnxIntegration>false</conf:KnxIntegration><conf:ReadGroupAddress/><conf:DataTypeKnx/>"
     "<conf:DataTypeKnxString>keep</conf:DataTypeKnxString><conf:Enabled>true</conf:Enabled>"},
    {"15526a51-0e4a-5b49-aeca-cfdac0d2fdbf", "<conf:Value>false</conf:Value>"},
};

// The changes, as the device's user interface makes them: one or more per
// file kind, each written by a handler of that kind.
const char* const changes = R"([
  {"device": {"latitude": 48.5, "longitude": -9.25, "timeZoneId": -1, "ntpActive": true, "ntpServer": "pool.example"}},
  {"object": "ed3b94e7-7622-5283-9c6d-b2aa2792650d", "metadata": {"key": "VdsConformity", "value": "true"}},
  {"object": "c2e8a4f6-1b3d-4e7a-9f5c-6d2b8e0a4c17", "entityName": "Hall light"},
  {"object": "c2e8a4f6-1b3d-4e7a-9f5c-6d2b8e0a4c17", "icon": -1},
  {"object": "c2e8a4f6-1b3d-4e7a-9f5c-6d2b8e0a4c17", "parameter": {"set": "Visu", "key": "ShowTimer", "value": "false"}},
  {"object": "c2e8a4f6-1b3d-4e7a-9f5c-6d2b8e0a4c17", "parameter": {"set": "Extra", "key": "K", "value": "x&y"}},
  {"object": "2f9a6c3e-8d1b-4e5f-9c7a-3b0e6d9f4c6c", "entityName": "Lounge"},
  {"object": "2f9a6c3e-8d1b-4e5f-9c7a-3b0e6d9f4c6c", "icon": 0},
  {"object": "2f9a6c3e-8d1b-4e5f-9c7a-3b0e6d9f4c6c", "parameter": {"set": "Visu", "key": "ShowOnHomeScreen", "value": "true"}},
  {"object": "3c6f1d2e-7a4b-4e59-8b1c-2d9e5f0a7b61", "entityName": "Anna W."},
  {"object": "3c6f1d2e-7a4b-4e59-8b1c-2d9e5f0a7b61", "parameter": {"set": "Alarm", "key": "UserId", "value": "7"}},
  {"object": "3c6f1d2e-7a4b-4e59-8b1c-2d9e5f0a7b61", "parameter": {"set": "WEX", "key": "EmailAddress", "value": "anna@example.org"}},
  {"object": "1c7e4a9d-6b2f-4d8c-a5e3-8f0b2d6c9a6f", "parameter": {"set": "Zone", "key": "Level", "value": "3"}},
  {"object": "1c7e4a9d-6b2f-4d8c-a5e3-8f0b2d6c9a6f", "parameter": {"set": "Component", "key": "Mode", "value": "b"}},
  {"object": "1c7e4a9d-6b2f-4d8c-a5e3-8f0b2d6c9a6f", "changeTracking":
     {"changeId": "c-7", "state": "Success", "timestamp": "2026-01-02T03:04:05Z", "successConfigurationId": "s-1"}},
  {"object": "9d6f3b8e-5a1c-4e4d-8b7a-3f9c1e6a5d9c", "visible": false},
  {"object": "9d6f3b8e-5a1c-4e4d-8b7a-3f9c1e6a5d9c", "parameter": {"set": "Visu", "key": "Icon", "value": "12"}},
  {"object": "7a4d1f6c-3b8e-4c2a-9d5f-2e6b0a8d4c8b", "operations": {"write": false}},
  {"object": "7a4d1f6c-3b8e-4c2a-9d5f-2e6b0a8d4c8b", "knx": {"readGroupAddress": 2562, "writeGroupAddress": 65535,
     "dataType": "1.002", "listenerGroupAddresses": [10, 20, 30]}},
  {"object": "37ee1d2e-3866-5f8c-99d3-069443a4b3ee", "knx": {"readGroupAddress": 10, "dataType": "5.001"}},
  {"object": "37ee1d2e-3866-5f8c-99d3-069443a4b3ee", "value": "65"},
  {"object": "37ee1d2e-3866-5f8c-99d3-069443a4b3ee", "enabled": false},
  {"object": "15526a51-0e4a-5b49-aeca-cfdac0d2fdbf", "value": "true"},
  {"object": "3b1f6c2a-8e4d-4f7a-9c21-5d0e7a6b4f11", "timer": {"number": 1, "timePart": {"type": "dawn",
     "offset": "00:20:00", "direction": "before", "atEarliest": "06:30"}, "recurrence": {"type": "weekly",
     "weekDays": "M-W-F--", "weekPeriodic": 2}, "validity": {"beginDate": "2026-05-01", "endDate": "2026-08-31"},
     "enabled": false, "triggerValue": 5}},
  {"object": "7c2e9a41-1b5f-4d3e-8a6c-2f9b0d4e7a22", "timer": {"number": 1, "timePart": {"type": "duskTillDawn",
     "offset": "00:10:00", "endOffset": "00:05:00", "endDirection": "before", "atLatest": "23:00"},
     "recurrence": {"type": "periodic", "timePeriodic": "25:00:00"},
     "validity": {"beginDate": "2026-06-01", "endDate": "2099-12-31"}}},
  {"object": "a4d8e3b7-6c1a-4e9f-b2d5-8e3f1a7c9b33", "conditions": {"operator": "or", "conditions": [
     {"watched": "urn:lurn:dp:presence.present", "type": "equal", "value": "false"},
     {"watched": "urn:lurn:dp:dimmer-dining.brightness", "type": "between", "value": "10", "value2": "50"}]}},
  {"object": "a4d8e3b7-6c1a-4e9f-b2d5-8e3f1a7c9b33", "timer": {"number": 2, "timePart": {"type": "allDay"},
     "recurrence": {"type": "once", "date": "2026-12-31"}}},
  {"object": "d9b3f6e1-2a7c-4b8d-9e4f-1c6a3b5d8e44", "scene": {"number": 2, "values": [
     {"dataPoint": "urn:lurn:dp:light-living.switch", "value": "true", "delay": 4, "exitValue": null},
     {"dataPoint": "urn:lurn:dp:blind-living.position", "exitValue": "40", "exitDelay": 9, "enabled": false}]}},
  {"object": "e6a1c4d9-5f2b-4a3e-8d7c-9b2e4f1a6c55", "sequence": {"restart": false, "operator": "or", "expressions": [
     {"operator": "or", "relations": [
        {"object": "urn:lurn:dp:window-kitchen.state", "trigger": "changedTo", "condition": "equal", "value": "false"},
        {"object": "urn:lurn:dp:dimmer-dining.brightness", "trigger": "update", "condition": "between",
         "value": "10", "value2": "90"}]}],
     "actions": [{"target": "urn:lurn:dp:light-kitchen.switch", "value": "false", "delay": 0}]}}
])";

// The golden file of each file kind, and the object whose file it holds
// (for the project file, the project).
const struct Golden {
    // Names the golden file without ".xml", and labels the failures of this entry.
    const char* name;
    const char* guid;
} goldens[] = {
    {"Projects", "5f0c9a4e-2b7d-4c1e-9a53-0d6e8f1b2c34"},
    {"ProjectParts", "ed3b94e7-7622-5283-9c6d-b2aa2792650d"},
    {"ObjectRefs", "c5b2e9f4-7d3a-4c6b-9e8f-6a1d4c7b2e1e"},
    {"ChannelViews", "c2e8a4f6-1b3d-4e7a-9f5c-6d2b8e0a4c17"},
    {"TypedElements", "2f9a6c3e-8d1b-4e5f-9c7a-3b0e6d9f4c6c"},
    {"Users", "3c6f1d2e-7a4b-4e59-8b1c-2d9e5f0a7b61"},
    {"GenericComponents", "1c7e4a9d-6b2f-4d8c-a5e3-8f0b2d6c9a6f"},
    {"ChannelRef", "9d6f3b8e-5a1c-4e4d-8b7a-3f9c1e6a5d9c"},
    {"KnxDatapoints", "7a4d1f6c-3b8e-4c2a-9d5f-2e6b0a8d4c8b"},
    {"DeviceDataPoints", "37ee1d2e-3866-5f8c-99d3-069443a4b3ee"},
    {"InternalDatapoints", "15526a51-0e4a-5b49-aeca-cfdac0d2fdbf"},
    {"Channel", "4e1b8d3a-9c5f-4a7e-b2d6-0c3f8a5e1b7a"},
    {"Channel.Timer", "3b1f6c2a-8e4d-4f7a-9c21-5d0e7a6b4f11"},
    {"Channel.SwitchTime", "7c2e9a41-1b5f-4d3e-8a6c-2f9b0d4e7a22"},
    {"Channel.SwitchTimeSet", "a4d8e3b7-6c1a-4e9f-b2d5-8e3f1a7c9b33"},
    {"Channel.SceneSet", "d9b3f6e1-2a7c-4b8d-9e4f-1c6a3b5d8e44"},
    {"Channel.Sequence", "e6a1c4d9-5f2b-4a3e-8d7c-9b2e4f1a6c55"},
};

// The file of the object below the directory ("$" + GUID + ".xml").
fs::path FileOf(const fs::path& directory, const std::string& guid)
{
    const std::string name = "$" + guid + ".xml";
    // Searches the whole tree, because an object's folder depends on where its parents lie. An
    // object's own folder is named without ".xml" and so does not match. The first match is
    // returned; an empty path means that there is none.
    for (fs::recursive_directory_iterator it(directory), end; it != end; ++it)
        if (it->path().filename() == name && fs::is_regular_file(it->path()))
            return it->path();
    return {};
}

// The output with the values that differ at every save replaced.
std::string Masked(const std::string& text)
{
    // Static, so that the expression is compiled once and not for every file. [^<]* cannot run
    // past the next tag, so two stamps in one file are replaced separately and the text between
    // them is kept.
    static const std::regex lastModified("<conf:LastModified>[^<]*</conf:LastModified>");
    return std::regex_replace(text, lastModified, "<conf:LastModified>(the time of the save)</conf:LastModified>");
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line end, so "a\nb" and "a\nb\n" both give the two lines a and b. A
    // carriage return stays part of its line and counts as a difference.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The first hunk of a unified diff of two texts by lines: the first
// differing lines with three lines of context, at most forty lines.
std::string Difference(const std::string& name, const std::string& expected, const std::string& actual)
{
    // a is the golden text and b the rewritten one; the signs in the script and the order of the
    // header below depend on this.
    const auto a = Lines(expected), b = Lines(actual);
    // common[i][j]: the longest common subsequence of a[i..] and b[j..].
    std::vector<std::vector<std::size_t>> common(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
    // Filled from the ends backwards, since each entry needs those after it. The extra row and
    // column stay 0 and stand for a text that is used up. The table has an entry for every pair of
    // lines, so time and memory grow with the product of both lengths.
    for (std::size_t i = a.size(); i-- > 0;)
        for (std::size_t j = b.size(); j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    struct Line {
        // ' ' for a line in both texts, '-' for one only in the golden text, '+' for one only in
        // the rewritten text.
        char op;
        std::size_t inA, inB; // line numbers before this line, from 0
        // Points into a or b, which stay unchanged until the function returns.
        const std::string* text;
    };
    std::vector<Line> script;
    for (std::size_t i = 0, j = 0; i < a.size() || j < b.size();) {
        // Equal lines are paired at once; otherwise the step that keeps the longer common rest is
        // taken, and a tie adds first. For x, old, y against x, new, y the tie at old and new is 1
        // to 1, which gives x, +new, -old, y. When one text is used up, the size tests come before
        // the table is read, so no index leaves it.
        if (i < a.size() && j < b.size() && a[i] == b[j])
            script.push_back({' ', i, j, &a[i]}), ++i, ++j;
        else if (j < b.size() && (i == a.size() || common[i][j + 1] >= common[i + 1][j]))
            script.push_back({'+', i, j, &b[j]}), ++j;
        else
            script.push_back({'-', i, j, &a[i]}), ++i;
    }
    const std::size_t context = 3, most = 40;
    std::size_t first = 0;
    while (first < script.size() && script[first].op == ' ')
        ++first;
    // Difference is called for unequal texts, so a script without changes means that only the line
    // end after the last line differs, which Lines does not show.
    if (first == script.size())
        return "the texts differ only in their line ends\n";
    // Up to three lines before the change, or fewer near the start: a first change at 2 begins the
    // hunk at 0.
    std::size_t from = first > context ? first - context : 0, to = first, unchanged = 0;
    // Stops after three unchanged lines in a row, at forty lines, or at the end of the script.
    // Each change sets the count back to 0, so changes fewer than three lines apart share the
    // hunk. With a single added line at 10, the hunk starts at 7 and to ends at 14, which makes
    // seven lines.
    for (; to < script.size() && to - from < most && unchanged < context; ++to)
        unchanged = script[to].op == ' ' ? unchanged + 1 : 0;
    std::size_t linesA = 0, linesB = 0;
    std::ostringstream body;
    for (std::size_t k = from; k < to; ++k) {
        // Each comparison adds 0 or 1. Context lines count for both texts, as the header of a
        // unified diff wants: three lines before and after one added line give 6 and 7.
        linesA += script[k].op != '+';
        linesB += script[k].op != '-';
        body << script[k].op << *script[k].text << "\n";
    }
    std::ostringstream out;
    out << "--- Golden/" << name << ".xml\n+++ the rewritten file\n@@ -" << script[from].inA + 1 << "," << linesA
        << " +" << script[from].inB + 1 << "," << linesB << " @@\n"
        << body.str();
    return out.str();
}

class GoldenOutputs : public TestSupport::StandInTest {
protected:
    // Runs before the test loads anything: the sample has to be on disk before FileOf can find its
    // files, and the additions have to be in them before the load reads them.
    GoldenOutputs()
    {
        TestSupport::InstallSample(base);
        for (const Addition& addition : additions) {
            const fs::path file = FileOf(active, addition.guid);
            std::string text = TestSupport::ReadFile(file);
            // The last closing tag in the file is the root's, so the elements become its last
            // children: in <conf:A><conf:B>1</conf:B></conf:A> they go in before </conf:A>. This
            // needs a root with the prefix conf: and a closing tag of its own; with no such tag,
            // insert throws.
            text.insert(text.rfind("</conf:"), addition.elements);
            TestSupport::WriteFile(file, text);
        }
    }

    // Members are initialised in the order of declaration, so dir has to stay before base, and
    // base before active.
    TestSupport::TempDir dir;
    fs::path base = dir.path / "base";
    fs::path active = base / "0";
    std::ostringstream out, err;
};

TEST_F(GoldenOutputs, ChangedSampleSavedWhole)
{
    TestSupport::SampleDevice sample(base);
    ASSERT_TRUE(sample.Load());
    // Each step needs the one before, so a failure ends the test here, with the text collected in
    // err as the message.
    ASSERT_EQ(Host::ApplyChanges(sample.platform, sample.config, json::parse(changes), active, out, err), 0)
        << err.str();
    ASSERT_EQ(Host::SaveFiles(sample.platform, sample.config, "", active, out, err), 0) << err.str();

    // Only the presence of the variable counts, not its value: EBO_UPDATE_GOLDEN=0 rewrites the
    // golden files as well.
    const bool update = std::getenv("EBO_UPDATE_GOLDEN") != nullptr;
    for (const Golden& golden : goldens) {
        SCOPED_TRACE(golden.name);
        const fs::path file = FileOf(active, golden.guid);
        // Ends the whole test, and the entries after this one are not looked at. In an update run
        // the golden files written before it stay changed.
        ASSERT_FALSE(file.empty()) << "no file of " << golden.guid;
        // Masked before both uses, so the golden file holds the placeholder as well and is
        // compared as it was read.
        const std::string actual = Masked(TestSupport::ReadFile(file));
        const fs::path expectedFile = fs::path(GOLDEN_DIR) / (std::string(golden.name) + ".xml");
        if (update) {
            // Nothing is compared in an update run, so it passes whatever the output is; the check
            // is in reading the difference afterwards.
            TestSupport::WriteFile(expectedFile, actual);
            continue;
        }
        // A missing golden file is a failure and is not created, so a new entry cannot pass
        // unread. The loop goes on, and one run reports all the files that are missing or differ.
        if (!fs::exists(expectedFile)) {
            ADD_FAILURE() << expectedFile << " is missing (EBO_UPDATE_GOLDEN=1 writes it)";
            continue;
        }
        const std::string expected = TestSupport::ReadFile(expectedFile);
        // The comparison inside EXPECT_TRUE keeps the two whole files out of the message, which
        // shows the first hunk instead. The streamed parts are evaluated only on failure, so the
        // large table in Difference is not built for files that match.
        EXPECT_TRUE(expected == actual) << golden.name << " file (" << file.lexically_relative(active).string()
                                        << ") differs from its golden file:\n"
                                        << Difference(golden.name, expected, actual);
    }
}

} // namespace
