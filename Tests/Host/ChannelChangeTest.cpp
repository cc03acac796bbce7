// The host's function-channel changes on the shipped sample: each function
// channel changed as the device's user interface changes it, saved through
// the save hooks, and loaded by a fresh start, which must hold exactly what
// was changed; and the entries that are refused, which change nothing.

#include "DomJson.h"
#include "SampleChangeFixture.h"

#include <boost/filesystem/operations.hpp>
#include <map>
#include <memory>
#include <sstream>

namespace {

namespace fs = boost::filesystem;
using nlohmann::json;

const std::string gardenTimer = "3b1f6c2a-8e4d-4f7a-9c21-5d0e7a6b4f11";
const std::string bathSwitchTime = "7c2e9a41-1b5f-4d3e-8a6c-2f9b0d4e7a22";
const std::string eveningSwitchTimes = "a4d8e3b7-6c1a-4e9f-b2d5-8e3f1a7c9b33";
const std::string livingScenes = "d9b3f6e1-2a7c-4b8d-9e4f-1c6a3b5d8e44";
const std::string windowSequence = "e6a1c4d9-5f2b-4a3e-8d7c-9b2e4f1a6c55";

class ChannelChange : public TestSupport::SampleChangeTest {
protected:
    json Model() const { return Host::DomToJson(*device->platform.GetDom()); }
};

std::string Entry(const std::string& channel, const std::string& field, const std::string& change)
{
    return R"({"object": ")" + channel + R"(", ")" + field + R"(": )" + change + "}";
}

// The list is checked against the model as it stands before the first
// entry runs; an operator for a group that an earlier entry removed finds
// nothing to change.
TEST_F(ChannelChange, AnOperatorAfterTheGroupsRemovalChangesNothing)
{
    ASSERT_NE(Model().dump().find(R"("conditions":{"conditions")"), std::string::npos);
    EXPECT_EQ(Change("[" + Entry(eveningSwitchTimes, "conditions", R"({"conditions": []})") + "," +
                     Entry(eveningSwitchTimes, "conditions", R"({"operator": "or"})") + "]"),
              0)
        << err.str();
    EXPECT_EQ(Model().dump().find(R"("conditions":{"conditions")"), std::string::npos);
}

TEST_F(ChannelChange, EveryFunctionChannelKindHoldsItsChangeAfterAFreshStart)
{
    const struct {
        const char* kind;
        std::string list;
        std::vector<std::string> shown; // in the changed model's JSON
    } rows[] = {
        {"timer: sun time, weekly, validity between dates, off, trigger value",
         "[" +
             Entry(gardenTimer, "timer",
                   R"({"number": 1, "timePart": {"type": "dawn", "offset": "00:20:00", "direction": "before",
                       "atEarliest": "06:30"}, "recurrence": {"type": "weekly", "weekDays": "M-W-F--", "weekPeriodic": 2},
                       "validity": {"beginDate": "2026-05-01", "endDate": "2026-08-31"}, "enabled": false,
                       "triggerValue": 5})") +
             "," +
             Entry(gardenTimer, "timer",
                   R"({"number": 2, "timePart": {"type": "timeRange", "start": "22:00", "stop": "02:00"},
                       "recurrence": {"type": "monthly", "day": 15, "monthPeriodic": 2},
                       "validity": {"beginDate": "2026-03-01", "occurrences": 4}})") +
             "]",
         {R"("atEarliest":"06:30:00")", R"("offset":-1200)", R"("weekDays":"M-W-F--")", R"("triggerValue":5)",
          R"("rangeDuration":14400)", R"("occurrences":4)"}},
        {"switch time: random point in time, yearly, no validity; then periodic over a day",
         "[" +
             Entry(bathSwitchTime, "timer",
                   R"({"number": 1, "timePart": {"type": "pointInTime", "time": "06:45:00", "random": true},
                       "recurrence": {"type": "yearly", "day": 24, "month": 12}, "validity": {}})") +
             "]",
         {R"("time":"06:45:00")", R"("randomDeviation":15)", R"("recurrence":"yearly")"}},
        {"switch time: periodic every 25 hours, once more dusk till dawn",
         "[" +
             Entry(bathSwitchTime, "timer",
                   R"({"number": 1, "timePart": {"type": "duskTillDawn", "offset": "00:10:00", "endOffset": "00:05:00",
                       "endDirection": "before", "atLatest": "23:00"}, "recurrence": {"type": "periodic",
                       "timePeriodic": "25:00:00"}, "validity": {"endDate": "2099-12-31"}})") +
             "]",
         {R"("dayOrTimePeriod":90000)", R"("endOffset":-300)", R"("timeType":"duskTillDawn")"}},
        {"switch-time set: condition group, a scene value and a timer",
         "[" +
             Entry(eveningSwitchTimes, "conditions",
                   R"({"operator": "or", "conditions": [
                         {"watched": "urn:lurn:dp:presence.present", "type": "equal", "value": "false"},
                         {"watched": "urn:lurn:dp:dimmer-dining.brightness", "type": "between", "value": "10",
                          "value2": "50"}]})") +
             "," +
             Entry(eveningSwitchTimes, "scene",
                   R"({"number": 1, "values": [{"dataPoint": "urn:lurn:dp:dimmer-dining.brightness", "value": "75",
                       "delay": 3}]})") +
             "," +
             Entry(eveningSwitchTimes, "timer",
                   R"({"number": 2, "timePart": {"type": "allDay"}, "recurrence": {"type": "once", "date": "2026-12-31"}})") +
             "]",
         {R"("type":"between")", R"("value2":"50")", R"("value":"75")", R"("timeType":"allDay")"}},
        {"switch-time set: the group's operator alone",
         "[" + Entry(eveningSwitchTimes, "conditions", R"({"operator": "and"})") + "]",
         {R"("operator":"and","type":"between")"}},
        {"scene set: values, delays, exit values and enabled flags",
         "[" +
             Entry(livingScenes, "scene",
                   R"({"number": 2, "values": [
                         {"dataPoint": "urn:lurn:dp:light-living.switch", "value": "true", "delay": 4, "exitValue": null},
                         {"dataPoint": "urn:lurn:dp:blind-living.position", "exitValue": "40", "exitDelay": 9,
                          "enabled": false}]})") +
             "," +
             Entry(livingScenes, "scene",
                   R"({"number": 1, "enabled": true, "values": [{"dataPoint": "urn:lurn:dp:light-living.switch",
                       "value": "false", "exitValue": "true", "exitDelay": 0}]})") +
             "]",
         {R"("exitDelay":9,"exitValue":"40")", R"("delay":4,"enabled":true)", R"("enabled":false)"}},
        {"sequence: restart, operators, expressions and actions",
         "[" +
             Entry(windowSequence, "sequence",
                   R"({"restart": false, "operator": "or", "expressions": [
                         {"operator": "or", "relations": [
                            {"object": "urn:lurn:dp:window-kitchen.state", "trigger": "changedTo", "condition": "equal",
                             "value": "false"},
                            {"object": "urn:lurn:dp:dimmer-dining.brightness", "trigger": "update",
                             "condition": "between", "value": "10", "value2": "90"}]},
                         {"operator": "and", "relations": []}],
                       "actions": [{"target": "urn:lurn:dp:light-kitchen.switch", "value": "false", "delay": 0},
                                   {"target": "urn:lurn:dp:dimmer-dining.brightness", "value": "30"}]})") +
             "]",
         {R"("restart":false)", R"("trigger":"changedTo")", R"("value2":"90")", R"("delay":0)"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        ASSERT_EQ(Change(row.list), 0) << err.str();
        const json changed = Model();
        for (const auto& text : row.shown)
            EXPECT_NE(changed.dump().find(text), std::string::npos) << text;
        Start();
        const json reloaded = Model();
        EXPECT_EQ(reloaded, changed) << json::diff(changed, reloaded).dump(1);
    }
}

TEST_F(ChannelChange, RefusedEntriesNameTheEntryAndWriteNothing)
{
    const auto files = Files();
    const std::pair<std::string, std::string> rows[] = {
        {Entry(gardenTimer, "timer", R"({"number": 9, "enabled": false})"),
         "Change 1: channel \"" + gardenTimer + "\" has no timer 9"},
        {Entry(gardenTimer, "timer", R"({"number": 0})"), "field \"number\" of \"timer\" is out of range (1 to 64)"},
        {Entry(gardenTimer, "timer", R"({"number": 1, "timePart": {"type": "pointInTime", "time": "25:00"}})"),
         "Change 1: the time part of timer 1 holds an impossible time or offset"},
        {Entry(gardenTimer, "timer", R"({"number": 1, "timePart": {"type": "dusk", "offset": "00:75:00"}})"),
         "the time part of timer 1 holds an impossible time or offset"},
        {Entry(gardenTimer, "timer", R"({"number": 1, "timePart": {"type": "timeRange", "start": "06:00"}})"),
         "\"timePart\" needs the field \"stop\""},
        {Entry(gardenTimer, "timer", R"({"number": 1, "timePart": {"type": "dusk", "direction": "later"}})"),
         "field \"direction\" must be \"before\" or \"after\""},
        {Entry(gardenTimer, "timer", R"({"number": 1, "timePart": {"type": "noon"}})"), "time type \"noon\" is unknown"},
        {Entry(gardenTimer, "timer", R"({"number": 1, "recurrence": {"type": "weekly", "weekDays": "MTWTF"}})"),
         "Change 1: weekday text \"MTWTF\" must be seven characters"},
        {Entry(gardenTimer, "timer", R"({"number": 1, "recurrence": {"type": "weekly", "weekDays": "SSFTWTM"}})"),
         "weekday text \"SSFTWTM\" must be seven characters"},
        {Entry(gardenTimer, "timer", R"({"number": 1, "recurrence": {"type": "weekly"}})"),
         "\"recurrence\" needs the field \"weekDays\""},
        {Entry(gardenTimer, "timer", R"({"number": 1, "recurrence": {"type": "once", "date": "2026-02-30"}})"),
         "date \"2026-02-30\" is no date YYYY-MM-DD of the calendar"},
        {Entry(gardenTimer, "timer", R"({"number": 1, "recurrence": {"type": "yearly", "day": 31, "month": 4}})"),
         "month 4 has no day 31"},
        {Entry(gardenTimer, "timer", R"({"number": 1, "recurrence": {"type": "periodic", "timePeriodic": "00:00:00"}})"),
         "period \"00:00:00\" is no duration"},
        {Entry(gardenTimer, "timer", R"({"number": 1, "recurrence": {"type": "daily", "dayPeriodic": 2,
                                         "weekDays": "MTWTF--"}})"),
         "takes \"dayPeriodic\" or \"weekDays\", not both"},
        {Entry(gardenTimer, "timer", R"({"number": 1, "recurrence": {"type": "weekly", "weekDays": "MTWTF--", "day": 3}})"),
         "unknown field \"day\" in \"recurrence\""},
        {Entry(gardenTimer, "timer", R"({"number": 1, "validity": {"endDate": "2026-01-01", "occurrences": 2}})"),
         "a validity ends on a date or after a number of occurrences, not both"},
        {Entry(gardenTimer, "timer", R"({"number": 1, "validity": {"beginDate": "2026-05-01", "endDate": "2026-04-01"}})"),
         "the validity ends on 2026-04-01, before it begins"},
        {Entry(gardenTimer, "timer", R"({"number": 1, "triggerValue": 2147483648})"),
         "field \"triggerValue\" of \"timer\" is out of range"},
        {Entry(windowSequence, "timer", R"({"number": 1})"), "channel \"" + windowSequence + "\" has no timers"},
        {Entry(eveningSwitchTimes, "timer", R"({"number": 1, "triggerValue": 3})"),
         "channel \"" + eveningSwitchTimes + "\" has no scene 3 for timer 1 to call"},
        {Entry("ed3b94e7-7622-5283-9c6d-b2aa2792650d", "timer", R"({"number": 1})"), "is no function channel"},
        {Entry(livingScenes, "scene", R"({"number": 3})"), "channel \"" + livingScenes + "\" has no scene 3"},
        {Entry(livingScenes, "scene", R"({"number": 1, "values": [{"dataPoint": "urn:lurn:dp:nowhere", "value": "1"}]})"),
         "Change 1: no object with URN \"urn:lurn:dp:nowhere\""},
        {Entry(livingScenes, "scene", R"({"number": 1, "values": [{"dataPoint": "urn:lurn:dp:light-kitchen.switch"}]})"),
         "scene 1 of channel \"" + livingScenes + "\" sends nothing to \"urn:lurn:dp:light-kitchen.switch\""},
        {Entry(livingScenes, "scene", R"({"number": 1, "values": [{"dataPoint": "urn:lurn:dp:light-living.switch",
                                         "value": "maybe"}]})"),
         "value \"maybe\" does not convert to the type Boolean of \"urn:lurn:dp:light-living.switch\""},
        {Entry(livingScenes, "scene", R"({"number": 1, "values": [{"dataPoint": "urn:lurn:dp:light-living.switch",
                                         "exitValue": ""}]})"),
         "field \"exitValue\" must be a text that is not empty, or null"},
        {Entry(livingScenes, "scene", R"({"number": 1, "values": [{"dataPoint": "urn:lurn:dp:light-living.switch",
                                         "exitDelay": 3}]})"),
         "has no exit value for \"urn:lurn:dp:light-living.switch\" to delay"},
        {Entry(livingScenes, "conditions", R"({"operator": "or"})"),
         "channel \"" + livingScenes + "\" keeps no condition group"},
        {Entry(eveningSwitchTimes, "conditions", R"({"operator": "xor"})"), "operator \"xor\" is neither"},
        {Entry(eveningSwitchTimes, "conditions", R"({"conditions": [{"watched": "urn:lurn:dp:nowhere", "type": "equal",
                                                   "value": "1"}]})"),
         "no object with URN \"urn:lurn:dp:nowhere\""},
        {Entry(eveningSwitchTimes, "conditions", R"({"conditions": [{"watched": "urn:lurn:dp:presence.present",
                                                   "type": "between", "value": "1"}]})"),
         "condition type \"between\" needs \"value2\""},
        {Entry(eveningSwitchTimes, "conditions", R"({"conditions": [{"watched": "urn:lurn:dp:presence.present",
                                                   "type": "equal", "value": "1", "value2": "2"}]})"),
         "condition type \"equal\" compares with one value"},
        {Entry(eveningSwitchTimes, "conditions", R"({"conditions": [{"watched": "urn:lurn:dp:presence.present",
                                                   "type": "near", "value": "1"}]})"),
         "condition type \"near\" is unknown"},
        {Entry(windowSequence, "sequence", R"({"actions": [{"target": "urn:lurn:dp:light-kitchen.switch"}]})"),
         "\"actions\" needs the field \"value\""},
        {Entry(windowSequence, "sequence", R"({"actions": [{"target": "urn:lurn:dp:nowhere", "value": "1"}]})"),
         "no object with URN \"urn:lurn:dp:nowhere\""},
        {Entry(windowSequence, "sequence", R"({"expressions": [{"operator": "and", "relations": [
              {"object": "urn:lurn:dp:presence.present", "trigger": "sometimes", "condition": "equal", "value": "1"}]}]})"),
         "trigger type \"sometimes\" is unknown"},
        {Entry(windowSequence, "sequence", R"({"restart": "yes"})"), "field \"restart\" of \"sequence\" must be true or false"},
        {Entry(gardenTimer, "sequence", R"({"restart": true})"), "channel \"" + gardenTimer + "\" has no sequence"},
        // The second entry is bad: the first, good one is not made either.
        {"[" + Entry(gardenTimer, "timer", R"({"number": 1, "enabled": false})") + "," +
             Entry(gardenTimer, "timer", R"({"number": 1, "recurrence": {"type": "weekly", "weekDays": "--"}})") + "]",
         "Change 2: weekday text \"--\""},
    };
    for (const auto& [list, message] : rows) {
        const std::string changes = list.front() == '[' ? list : "[" + list + "]";
        EXPECT_EQ(Change(changes), 1) << changes;
        EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("Nothing was changed."), std::string::npos) << err.str();
    }
    EXPECT_TRUE(Files() == files);
}

} // namespace
