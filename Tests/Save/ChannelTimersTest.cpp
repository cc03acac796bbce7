// Timers written back into a channel file: each timer's settings go in,
// the time-part, recurrence and validity elements come out, and the load
// reads the same settings back from the rewritten file.

#include "Save/RewriteKinds.h"

#include "SaveFixture.h"

#include "Lifecycle/EboConfigLib.h"

#include "AmoTimer.h"
#include "DeviceConfig.h"
#include "ErrorMessageContainer.h"
#include "FunctionChannelStack.h"

#include <pugixml.hpp>

namespace SaveTest {
namespace {

using namespace Lurn::Ebo;
using AMO::Timer::Settings;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

// The stack added for this type is expected to have its calendar as the first data point.
const std::string TIMER = "de.lurn.schema.channels.Timer";

// Both helpers return the same type although one holds a time of day and the other a date.
// Comparisons must therefore pick the part that counts through a format.
AMO::Time::Time_Type At(const char* time) { return AMO::Time::ParseTimeOfDay(time); }
AMO::Time::Time_Type On(const char* date) { return AMO::Time::ParseDate(date); }

// Fields not set here keep the defaults of Settings, and a row sets just what it is about. The
// trigger value and the name are filled so that the round trip has something to compare.
Settings Timer(std::uint8_t timeType, std::uint8_t recurrenceType)
{
    Settings s;
    s.timeType = timeType;
    s.recurrenceType = recurrenceType;
    s.triggerValue = 1;
    s.name = "T";
    return s;
}

// The lists are searched as plain text. A name without brackets also matches longer names, so
// "<conf:Time>" needs them: "conf:Time" would be found in conf:Timers too. The default of the last
// field lets most rows leave it out.
struct TimerRow {
    const char* name;
    Settings settings;
    std::vector<std::string> written; // element texts that must appear
    std::vector<std::string> removed; // element names that must not
    std::string existing = "";        // the timer element of the file before
};

// Drives a round trip: a test puts settings into the calendar, Rewrite carries them into the file,
// and Reload empties the calendar and fills it from that file. Reload depends on an earlier
// Rewrite, as both use the same path.
class ChannelTimers : public SaveFixture {
protected:
    ChannelTimers()
    {
        // The zone is set on the shared DeviceConfig instance before a timer is written or loaded.
        Lurn::DeviceConfig::GetInstance().timeZoneId = 1; // Europe/Berlin
        (void)config.AttachHost(&platform); // the stand-in is a platform
        // The config keeps a pointer to the messages, which Reload prints when a load fails.
        config.SetErrorContainer(&messages);
        device = Make<AmoDevice>("Own");
        channel = StandIn::AddFunctionChannel(Dom(), *device, "Timer1", TIMER);
        // The GUID matches the conf:EntityId that Rewrite puts into the file; this is how the
        // rewrite finds the channel.
        Register(*channel, Guid(1));
        calendar = channel->DataPoints().GetObjectAt_ptr<AmoCalendarDP>(0);
    }
    // Members are destroyed in reverse order, so the messages go before the config. Detaching
    // first keeps the config from pointing at a destroyed container.
    ~ChannelTimers() override { config.SetErrorContainer(nullptr); }

    // The rewritten file, from a file that names the channel and holds the timer elements.
    std::string Rewrite(const std::string& timers = "")
    {
        // The file is written anew on each call, so a row starts from the elements it names and
        // not from the output of the row before.
        WriteFile(file, "<conf:Channel><conf:LogicalName>Timer1</conf:LogicalName><conf:EntityId>" + Guid(1) +
                            "</conf:EntityId><conf:Enabled>true</conf:Enabled><conf:Visible>true</conf:Visible>"
                            "<conf:Configuration><conf:Timers>" + timers + "</conf:Timers></conf:Configuration>"
                            "</conf:Channel>");
        // A failed rewrite is reported, yet the text is still returned, so the caller's checks can
        // show what the file holds.
        EXPECT_TRUE(RewriteFile(ChannelDescription(), file, record));
        return ReadFile(file);
    }
    // The timers that a load of the rewritten file gives.
    std::vector<AMO::Timer::TimerSettingsEntry> Reload()
    {
        // Clearing first makes sure that the returned settings come from the file and not from
        // what the test had set.
        calendar->ClearTimerSettings();
        EXPECT_TRUE(config.ProcessTimer({file.string(), *device})) << messages.ToString();
        return calendar->GetTimerSettings();
    }

    // The base class is constructed before this member, so configRoot can already be used here.
    fs::path file = configRoot / "channel.xml";
    Lurn::EboConfigLib config;
    Lurn::ErrorMessageContainer messages;
    std::shared_ptr<AmoDevice> device;
    std::shared_ptr<AmoChannel> channel;
    std::shared_ptr<AmoCalendarDP> calendar;
};

// An unset value becomes an empty text, so two unset values compare equal and a set one differs
// from an unset one. The format limits the comparison to the time or the date.
std::string Text(const AMO::Time::Time_Type& value, const char* format)
{
    return AMO::Time::HasValue(value) ? AMO::Time::ToString(value, format) : "";
}

// Midnight gives a text and an unset limit gives none, so the two cannot be confused.
std::string Text(const std::optional<AMO::Time::TimeOfDay_Type>& value)
{
    return value ? AMO::Time::TimeOfDayToString(*value) : "";
}

// Uses expectations throughout, so one run shows each field that was lost on the way through the
// file.
void ExpectSameTimer(const Settings& in, const Settings& out)
{
    EXPECT_EQ(out.timeType, in.timeType);
    EXPECT_EQ(Text(out.time, "%H:%M:%S"), Text(in.time, "%H:%M:%S"));
    EXPECT_EQ(out.rangeDuration, in.rangeDuration);
    EXPECT_EQ(out.offset, in.offset);
    EXPECT_EQ(out.endOffset, in.endOffset);
    EXPECT_EQ(Text(out.atEarliest), Text(in.atEarliest));
    EXPECT_EQ(Text(out.atLatest), Text(in.atLatest));
    // The file holds just true or false for the random function, not the deviation. A deviation of
    // 900 seconds can thus be checked for presence but not for its amount.
    EXPECT_EQ(out.randomDeviation.has_value(), in.randomDeviation.has_value());
    EXPECT_EQ(out.recurrenceType, in.recurrenceType);
    EXPECT_EQ(Text(out.date, "%Y-%m-%d"), Text(in.date, "%Y-%m-%d"));
    // A text without a day reads as the no-day mark.
    EXPECT_EQ(out.weekDays.Bits() & 127u, in.weekDays.Bits() & 127u);
    // The meaning depends on the recurrence: a day of the month for monthly and yearly timers,
    // such as 15, or a period in seconds for periodic ones, such as 90000.
    EXPECT_EQ(out.dayOrTimePeriod, in.dayOrTimePeriod);
    // Likewise shared: a count of days, weeks or months between two runs, or the month itself for
    // a yearly timer.
    EXPECT_EQ(out.periodOrMonth, in.periodOrMonth);
    EXPECT_EQ(Text(out.beginDate, "%Y-%m-%d"), Text(in.beginDate, "%Y-%m-%d"));
    EXPECT_EQ(Text(out.endDate, "%Y-%m-%d"), Text(in.endDate, "%Y-%m-%d"));
    EXPECT_EQ(out.occurrences, in.occurrences);
    EXPECT_EQ(out.enabled, in.enabled);
    EXPECT_EQ(out.triggerValue, in.triggerValue);
    EXPECT_EQ(out.name, in.name);
}

// Each block starts from fresh settings, so no value leaks from one row into the next. The removed
// names guard against elements that belong to another time type or recurrence.
std::vector<TimerRow> TimerRows()
{
    using namespace AMO::Timer;
    std::vector<TimerRow> rows;
    {
        Settings s = Timer(Dusk, Daily);
        // Offsets are signed seconds. The file splits them: 1800 seconds become 00:30:00 and the
        // minus sign becomes the direction "before".
        s.offset = -1800;
        rows.push_back({"dusk 30 minutes before", s,
                        {"<conf:Type>dusk</conf:Type>", "<conf:Offset>00:30:00</conf:Offset>",
                         "<conf:Direction>before</conf:Direction>",
                         "<conf:RandomTimeFunction>false</conf:RandomTimeFunction>", "<conf:Type>daily</conf:Type>"},
                        {"conf:EndOffset", "conf:EndDirection", "<conf:Time>", "conf:StartTime", "conf:StopTime",
                         "conf:AtEarliest", "conf:AtLatest", "conf:DayPeriodic", "conf:WeekDays", "conf:EndDate",
                         "conf:Occurrence"}});
    }
    {
        Settings s = Timer(Dawn, Daily);
        // An offset of 0 is still a set offset and must be written. Having no sign, it gets the
        // direction "before".
        s.offset = 0;
        s.atEarliest = AMO::Time::TimeOfDay_Type{std::chrono::hours{6}};
        rows.push_back({"dawn with offset 0, at the earliest 06:00", s,
                        {"<conf:Type>dawn</conf:Type>", "<conf:Offset>00:00:00</conf:Offset>",
                         "<conf:Direction>before</conf:Direction>", "<conf:AtEarliest>06:00:00</conf:AtEarliest>"},
                        {"conf:AtLatest", "conf:EndOffset"}});
    }
    {
        Settings s = Timer(DuskTillDawn, Daily);
        // The start is 600 seconds, or 10 minutes, after dusk and the end 300 seconds, or 5
        // minutes, before dawn. Each offset has its own direction element.
        s.offset = 600;
        s.endOffset = -300;
        s.atLatest = AMO::Time::TimeOfDay_Type{std::chrono::hours{23}};
        rows.push_back({"dusk till dawn with both offsets", s,
                        {"<conf:Type>duskTillDawn</conf:Type>", "<conf:Offset>00:10:00</conf:Offset>",
                         "<conf:Direction>after</conf:Direction>", "<conf:EndOffset>00:05:00</conf:EndOffset>",
                         "<conf:EndDirection>before</conf:EndDirection>", "<conf:AtLatest>23:00:00</conf:AtLatest>"},
                        {"conf:AtEarliest", "<conf:Time>"}});
    }
    {
        Settings s = Timer(TimeRange, Weekly);
        s.time = At("06:00:00");
        // The device stores a duration, the file a stop time: 06:00:00 plus 4500 seconds, which is
        // 1:15 hours, gives 07:15:00.
        s.rangeDuration = 4500;
        // 31 is 1 + 2 + 4 + 8 + 16, the five lowest bits, which stand for Monday to Friday and
        // give MTWTF--.
        s.weekDays = WeekdayMask(31);
        rows.push_back({"time range on workdays", s,
                        {"<conf:Type>timeRange</conf:Type>", "<conf:StartTime>06:00:00</conf:StartTime>",
                         "<conf:StopTime>07:15:00</conf:StopTime>", "<conf:WeekDays>MTWTF--</conf:WeekDays>"},
                        {"<conf:Time>", "conf:Offset", "conf:Direction", "conf:WeekPeriodic"}});
    }
    {
        Settings s = Timer(TimeRange, Daily);
        s.time = At("22:00:00");
        // 22:00 plus 4 hours would be 26:00, so the stop time wraps to 02:00. The load has to take
        // a stop before the start as the next day to get back 14400 seconds.
        s.rangeDuration = 4 * 3600;
        rows.push_back({"time range past midnight stops at a time of day", s,
                        {"<conf:StartTime>22:00:00</conf:StartTime>", "<conf:StopTime>02:00:00</conf:StopTime>"},
                        {}});
    }
    {
        // The time stays unset, and the file must then have no conf:Time at all instead of a
        // midnight that the load would read as a set time.
        Settings s = Timer(AllDay, Once);
        s.date = On("2026-05-01");
        rows.push_back({"all day without a time, once", s,
                        {"<conf:Type>allDay</conf:Type>", "<conf:Type>once</conf:Type>",
                         "<conf:Date>2026-05-01</conf:Date>"},
                        {"<conf:Time>", "conf:WeekDays", "conf:TimePeriodic"}});
    }
    {
        Settings s = Timer(PointInTime, Weekly);
        s.time = At("07:30:00");
        // The text has one place per weekday from Monday on, with a dash for a day that is not
        // set: M-W----.
        s.weekDays = WeekdayMask(WeekdayMask::Monday | WeekdayMask::Wednesday);
        // For a weekly timer this counts weeks, so it goes into conf:WeekPeriodic and not into the
        // elements for days or months.
        s.periodOrMonth = 2;
        s.randomDeviation = 900;
        rows.push_back({"weekly on Monday and Wednesday every 2 weeks, random", s,
                        {"<conf:Time>07:30:00</conf:Time>", "<conf:WeekDays>M-W----</conf:WeekDays>",
                         "<conf:WeekPeriodic>2</conf:WeekPeriodic>",
                         "<conf:RandomTimeFunction>true</conf:RandomTimeFunction>"},
                        {"conf:Date", "conf:TimePeriodic", "conf:DayPeriodic", "<conf:Day>", "conf:MonthPeriodic",
                         "<conf:Month>"}});
    }
    {
        // No weekday is set, yet the element is written with seven dashes. After the load the mask
        // may carry a mark outside the seven day bits, which is why the comparison masks with 127.
        Settings s = Timer(PointInTime, Weekly);
        s.time = At("07:30:00");
        rows.push_back({"weekly without a weekday keeps a weekday text", s,
                        {"<conf:WeekDays>-------</conf:WeekDays>"},
                        {"conf:WeekPeriodic"}});
    }
    {
        Settings s = Timer(PointInTime, Periodic);
        s.time = At("00:00:00");
        // 90000 seconds are 25 hours. As a duration this is not wrapped at midnight, unlike the
        // stop time of a range.
        s.dayOrTimePeriod = 90000;
        rows.push_back({"periodic every 25 hours", s,
                        {"<conf:Type>periodic</conf:Type>", "<conf:TimePeriodic>25:00:00</conf:TimePeriodic>"},
                        {"conf:DayPeriodic", "conf:Date"}});
    }
    {
        Settings s = Timer(PointInTime, Daily);
        s.time = At("12:00:00");
        // The same field as the weeks above, here counted in days and written to conf:DayPeriodic.
        s.periodOrMonth = 3;
        rows.push_back({"daily every 3 days", s, {"<conf:DayPeriodic>3</conf:DayPeriodic>"}, {"conf:WeekDays"}});
    }
    {
        Settings s = Timer(PointInTime, Monthly);
        s.time = At("12:00:00");
        s.dayOrTimePeriod = 15;
        // For a monthly timer the 2 is a distance between months, so conf:Month must not appear.
        s.periodOrMonth = 2;
        rows.push_back({"monthly on day 15 every 2 months", s,
                        {"<conf:Day>15</conf:Day>", "<conf:MonthPeriodic>2</conf:MonthPeriodic>"},
                        {"<conf:Month>", "conf:WeekDays"}});
    }
    {
        // The day is left at its default and still written as 0, while the unset period leaves no
        // element.
        Settings s = Timer(PointInTime, Monthly);
        s.time = At("12:00:00");
        rows.push_back({"monthly with day 0 keeps the day", s, {"<conf:Day>0</conf:Day>"}, {"conf:MonthPeriodic"}});
    }
    {
        Settings s = Timer(PointInTime, Yearly);
        s.time = At("12:00:00");
        s.dayOrTimePeriod = 24;
        // For a yearly timer the field is the month itself, so 12 goes to conf:Month and
        // conf:MonthPeriodic must be missing.
        s.periodOrMonth = 12;
        // The validity type follows from the fields that are set: both dates give beginEnd, a
        // begin date alone gives begin.
        s.beginDate = On("2026-01-01");
        s.endDate = On("2030-12-31");
        rows.push_back({"yearly on 24 December between two dates", s,
                        {"<conf:Type>yearly</conf:Type>", "<conf:Day>24</conf:Day>", "<conf:Month>12</conf:Month>",
                         "<conf:Type>beginEnd</conf:Type>", "<conf:BeginDate>2026-01-01</conf:BeginDate>",
                         "<conf:EndDate>2030-12-31</conf:EndDate>"},
                        {"conf:MonthPeriodic", "conf:Occurrence"}});
    }
    {
        Settings s = Timer(PointInTime, Daily);
        s.time = At("12:00:00");
        s.beginDate = On("2026-03-01");
        // A count of occurrences next to a begin date selects the type occurrences, and no end
        // date is written.
        s.occurrences = 5;
        rows.push_back({"five occurrences", s,
                        {"<conf:Type>occurrences</conf:Type>", "<conf:Occurrence>5</conf:Occurrence>",
                         "<conf:BeginDate>2026-03-01</conf:BeginDate>"},
                        {"conf:EndDate"}});
    }
    {
        Settings s = Timer(PointInTime, Daily);
        s.time = At("12:00:00");
        s.beginDate = On("2026-03-01");
        // The device has no validity here, while the file of this row still holds one of type
        // beginEnd with two dates.
        Settings none = Timer(PointInTime, Daily);
        none.time = At("12:00:00");
        // The type and the begin date stay as empty elements and the end date goes. If beginEnd
        // were left, the load would look for dates that are no longer there.
        rows.push_back({"a validity removed on the device leaves no type asking for dates", none,
                        {"<conf:Type/>", "<conf:BeginDate/>"},
                        {"beginEnd", "conf:EndDate"},
                        "<conf:Timer Index=\"1\"><conf:Validity><conf:Type>beginEnd</conf:Type>"
                        "<conf:BeginDate>2026-01-01</conf:BeginDate><conf:EndDate>2026-02-01</conf:EndDate>"
                        "</conf:Validity></conf:Timer>"});
        rows.push_back({"from a begin date on", s,
                        {"<conf:Type>begin</conf:Type>", "<conf:BeginDate>2026-03-01</conf:BeginDate>"},
                        {"conf:EndDate", "conf:Occurrence"}});
    }
    {
        Settings s = Timer(PointInTime, Daily);
        s.time = At("12:00:00");
        s.enabled = false;
        // The trigger value is an attribute of conf:Timer and may be negative; name and enabled
        // flag are child elements.
        s.triggerValue = -4;
        s.name = "Noon";
        rows.push_back({"disabled, trigger value, name", s,
                        {"TriggerValue=\"-4\"", "<conf:Name>Noon</conf:Name>", "<conf:Enabled>false</conf:Enabled>"},
                        {}});
    }
    return rows;
}

// Checks the written text and the reloaded settings for each row, so an element that is well
// formed but misread on loading is found as well.
TEST_F(ChannelTimers, SettingsThroughTheTimeRecurrenceAndValidityTables)
{
    for (const TimerRow& row : TimerRows()) {
        SCOPED_TRACE(row.name);
        // The previous row's Reload left its timer in the calendar.
        calendar->ClearTimerSettings();
        // Slots count from 0 and the file's Index from 1, so slot 0 must appear as Index 1 and
        // come back as 0.
        ASSERT_TRUE(calendar->SetTimerSettings(0, row.settings));
        const std::string out = Rewrite(row.existing);
        EXPECT_NE(out.find("<conf:Timer Index=\"1\""), std::string::npos) << out;
        for (const auto& text : row.written)
            EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
        for (const auto& name : row.removed)
            EXPECT_EQ(out.find(name), std::string::npos) << name << "\n" << out;
        const auto back = Reload();
        // Asserted because the next lines read the first entry. More than one would mean that an
        // old timer survived in the file.
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].index, 0u);
        ExpectSameTimer(row.settings, back[0].settings);
    }
}

TEST_F(ChannelTimers, ElementsFollowTheTimersOfTheDevice)
{
    Settings s = Timer(AMO::Timer::PointInTime, AMO::Timer::Daily);
    s.time = At("08:00:00");
    ASSERT_TRUE(calendar->SetTimerSettings(0, s));
    // Slot 4 leaves a gap on purpose: the file must say Index 5, not 2, or the timer would move to
    // another slot on loading.
    ASSERT_TRUE(calendar->SetTimerSettings(4, s));
    // Three elements for two timers: the third goes.
    const std::string three = "<conf:Timer Index=\"9\"/><conf:Timer/><conf:Timer><conf:Name>Gone</conf:Name></conf:Timer>";
    // The old Index 9 is overwritten with 1, as elements are reused by position and not looked up
    // by their index.
    std::string out = Rewrite(three);
    EXPECT_NE(out.find("<conf:Timer Index=\"1\""), std::string::npos);
    EXPECT_NE(out.find("<conf:Timer Index=\"5\""), std::string::npos);
    EXPECT_EQ(out.find("Gone"), std::string::npos);
    // This also fills the calendar again with slots 0 and 4, on which the next step builds.
    EXPECT_EQ(Reload().size(), 2u);
    // One element for three timers: two are created after it.
    ASSERT_TRUE(calendar->SetTimerSettings(2, s));
    out = Rewrite("<conf:Timer/>");
    // Parsed instead of searched, because the order of the elements matters here and a text search
    // would not show it.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(out.c_str()));
    const auto timers = doc.child("conf:Channel").child("conf:Configuration").child("conf:Timers");
    std::vector<std::string> indexes;
    for (auto timer : timers.children("conf:Timer"))
        indexes.push_back(timer.attribute("Index").value());
    // Slot 2 was set last but comes second, so the elements follow the slot numbers and not the
    // order in which the timers were set.
    EXPECT_EQ(indexes, (std::vector<std::string>{"1", "3", "5"}));
}

TEST_F(ChannelTimers, ChannelWithoutCalendarLosesItsTimers)
{
    // A bare channel, made without the function stack that brings a calendar along.
    auto plain = Make<AmoChannel>("Plain", Dom().GetContainer());
    Register(*plain, Guid(2));
    // Written by hand because the helper Rewrite names the fixture's channel by GUID 1.
    WriteFile(file, "<conf:Channel><conf:EntityId>" + Guid(2) + "</conf:EntityId><conf:Configuration><conf:Timers>"
                    "<conf:Timer Index=\"1\"><conf:Name>x</conf:Name></conf:Timer></conf:Timers></conf:Configuration>"
                    "</conf:Channel>");
    ASSERT_TRUE(RewriteFile(ChannelDescription(), file, record));
    const std::string out = ReadFile(file);
    // The space after the name keeps conf:Timers from matching; a timer element with attributes
    // would have one there.
    EXPECT_EQ(out.find("conf:Timer "), std::string::npos) << out;
    // The list element itself stays, empty.
    EXPECT_NE(out.find("<conf:Timers/>"), std::string::npos) << out;
}

} // namespace
} // namespace SaveTest
