#include "JournalJson.h"

#include "StandInFixture.h"

#include "DeviceConfig.h"

#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace {

using TestSupport::StandInTest;

std::vector<nlohmann::json> Lines(const std::string& text)
{
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

class JournalJson : public StandInTest {};

TEST_F(JournalJson, OneLinePerCallInOrderWithSecretsMasked)
{
    // The update enters itself in the journal, which makes the first of the three lines.
    Lurn::DeviceConfig::GetInstance().UpdatePortalConfig({{"password", "hunter2"}, {"user", "ops"}});
    // The join ends the worker's call before the main thread records its own, which fixes the
    // order of the entries.
    std::thread([] { StandIn::Record("Worker::Call", "bad \xFF text"); }).join();
    StandIn::Record("Main::Call");

    const std::string text = Host::JournalToJsonLines(StandIn::Journal::Instance().Entries());
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    const auto lines = Lines(text);
    ASSERT_EQ(lines.size(), 3u);
    // The sequence is compared with itself because its value is not fixed; only its order is
    // checked, further down.
    EXPECT_EQ(lines[0], nlohmann::json({{"sequence", lines[0]["sequence"]},
                                        {"thread", 0},
                                        {"call", "DeviceConfig::UpdatePortalConfig"},
                                        {"args", "password=***, user=ops"}}));
    EXPECT_EQ(lines[1]["thread"], 1);
    EXPECT_EQ(lines[1]["args"], "bad \xEF\xBF\xBD text"); // replaced, not refused
    EXPECT_EQ(lines[2]["thread"], 0);
    EXPECT_EQ(lines[2]["args"], "");
    EXPECT_LT(lines[0]["sequence"], lines[1]["sequence"]);
    EXPECT_LT(lines[1]["sequence"], lines[2]["sequence"]);
}

TEST_F(JournalJson, TheFileIsWrittenWholeOrNotAtAll)
{
    StandIn::Record("Main::Call", "x");
    const auto file = root.path / "journal.jsonl";
    TestSupport::WriteFile(file, "old\n");
    Host::WriteJournalFile(file.string());
    EXPECT_EQ(TestSupport::ReadFile(file), Host::JournalToJsonLines(StandIn::Journal::Instance().Entries()));
    EXPECT_EQ(TestSupport::CountEntries(root.path), 1u); // no temporary file left beside it

    // A missing folder makes the write throw, and the folder above gains no entry.
    EXPECT_THROW(Host::WriteJournalFile((root.path / "missing" / "journal.jsonl").string()), std::runtime_error);
    EXPECT_EQ(TestSupport::CountEntries(root.path), 1u);
}

} // namespace
