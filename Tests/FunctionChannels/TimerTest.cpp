// Timers of timer and switch-time channels from their channel files.

#include "FunctionChannelFixture.h"

#include "DeviceConfig.h"

#include <functional>

using namespace TestSupport;
using AMO::Timer::Settings;
using namespace std::chrono_literals;

namespace {

// Feeds small XML channel files to ProcessTimer and ProcessSwitchTime and checks what they leave
// behind: the timer settings in the AmoCalendarDP at position 0 of the channel, the link data
// point, and the messages. The table tests share one pattern: clear what the last case left, load
// one text, compare. TimerElementTest covers the timer elements themselves, valid and bad, through
// its Load helper. The last two tests call the configuration object directly, for the data points
// wired to a channel and for failures outside the timer elements.
std::int64_t TimeSeconds(const AMO::Time::Time_Type& value)
{
    // A value without a time of day gives -1, which equals no expected time, so the comparison
    // fails cleanly instead of reading an empty optional.
    return AMO::Time::TimeOfDaySeconds(value).value_or(-1);
}

// Returns an optional, as DateOf does, so that the two compare directly; a missing date is then
// simply unequal to the expected one.
std::optional<date::year_month_day> Day(int y, unsigned m, unsigned d)
{
    return date::year{y} / date::month{m} / date::day{d};
}

// The date in the current zone, not in UTC, since the two differ for some hours around midnight.
// It is the expected begin date where a validity is given without one of its own.
std::optional<date::year_month_day> Today()
{
    return AMO::Time::Date(AMO::Time::Now(AMO::Time::CurrentZone()));
}

std::optional<date::year_month_day> DateOf(const AMO::Time::Time_Type& value)
{
    return AMO::Time::Date(value);
}

// A valid recurrence for cases that test something else. The text has one place per day from
// Monday on, and a dash leaves that day out.
const std::string WEEKLY = "<conf:Recurrence><conf:Type>weekly</conf:Type><conf:WeekDays>MTWTF--</conf:WeekDays>"
                           "</conf:Recurrence>";
const std::string AT_SEVEN = "<conf:TimerType><conf:Type>pointInTime</conf:Type><conf:Time>07:00:00</conf:Time>"
                             "</conf:TimerType>";

// One row of the table test. The text may hold more than one conf:Timer element; the check then
// runs once for each stored entry and tells them apart by the index.
struct TimerCase {
    const char* name;
    std::string timer; // the conf:Timer element
    // The index is the entry's place in the store, which counts from 0, while the Index attribute
    // counts from 1.
    std::function<void(std::uint32_t index, const Settings&)> check;
};

// Gives each test a fresh "Timer1" channel in a known time zone. The cases inside one test share
// that channel, so a test that looks at the stored timers of each case has to clear them in
// between.
class TimerElementTest : public FunctionChannelTest {
protected:
    TimerElementTest()
    {
        // Set before any load, because dates and the times with a daylight saving change are
        // expected as Berlin has them, whatever the zone of the machine.
        Lurn::DeviceConfig::GetInstance().timeZoneId = 1; // Europe/Berlin
        channel = AddChannel("Timer1", TIMER);
    }

    // Reads one timer channel file with the timers; the stored timers.
    std::vector<AmoTimerDP::TimerSettingsEntry> Load(const std::string& timers, bool expected = true)
    {
        // A wrong result is noted but does not end the test, so the stored timers are still
        // returned. That also serves loads that are meant to fail: the caller can see what was
        // stored before the failure.
        EXPECT_EQ(config.ProcessTimer(File("t", Head("Timer1") + "<conf:Configuration><conf:Timers>" + timers +
                                                     "</conf:Timers></conf:Configuration>")),
                  expected)
            << messages.ToString();
        return DataPoint<AmoCalendarDP>(*channel, 0)->GetTimerSettings();
    }

    std::shared_ptr<AmoChannel> channel;
};

TEST_F(TimerElementTest, ReadsEachFormOfTimePartRecurrenceAndValidity)
{
    const TimerCase cases[] = {
        {"point in time, weekly with period", "<conf:Timer Index=\"3\"><conf:Enabled>true</conf:Enabled>"
                                              "<conf:Name>Morning</conf:Name>" + AT_SEVEN +
                                                  "<conf:Recurrence><conf:Type>Weekly</conf:Type><conf:WeekDays>MTWTF--"
                                                  "</conf:WeekDays><conf:WeekPeriodic>2</conf:WeekPeriodic>"
                                                  "</conf:Recurrence></conf:Timer>",
         [](std::uint32_t index, const Settings& s) {
             // Index="3" lands at place 2.
             EXPECT_EQ(index, 2u);
             // Without a TriggerValue attribute the trigger value is the timer's number, here 3,
             // and not its place in the store.
             EXPECT_EQ(s.triggerValue, 3);
             EXPECT_TRUE(s.enabled);
             EXPECT_EQ(s.name, "Morning");
             EXPECT_EQ(s.timeType, AMO::Timer::PointInTime);
             EXPECT_EQ(TimeSeconds(s.time), 7 * 3600);
             // The file says "Weekly" here and "weekly" or "YEARLY" elsewhere: the type is read
             // without regard to case.
             EXPECT_EQ(s.recurrenceType, AMO::Timer::Weekly);
             // Monday is the lowest bit, so Monday to Friday give 1 + 2 + 4 + 8 + 16 = 31.
             EXPECT_EQ(s.weekDays.Bits(), 31u);
             // This field serves several recurrences: the period in weeks here, in days for daily
             // and in months for monthly, but the month itself for yearly.
             EXPECT_EQ(s.periodOrMonth, 2u);
             // With no validity element the begin date stays unset. A validity of an unknown type
             // gives today instead, see the case further down.
             EXPECT_FALSE(AMO::Time::HasValue(s.beginDate));
         }},
        {"once, no Index, TriggerValue", "<conf:Timer TriggerValue=\"-5\">" + AT_SEVEN +
                                             "<conf:Recurrence><conf:Type>once</conf:Type><conf:Date>2024-05-01"
                                             "</conf:Date></conf:Recurrence></conf:Timer>",
         [](std::uint32_t index, const Settings& s) {
             // A timer without an Index takes the first place.
             EXPECT_EQ(index, 0u);
             // An explicit TriggerValue wins over the timer's number and may be negative.
             EXPECT_EQ(s.triggerValue, -5);
             // A timer without conf:Enabled is off.
             EXPECT_FALSE(s.enabled);
             EXPECT_EQ(s.recurrenceType, AMO::Timer::Once);
             EXPECT_EQ(DateOf(s.date), Day(2024, 5, 1));
         }},
        {"daily with a day period ignores the weekdays",
         "<conf:Timer Index=\"0\">" + AT_SEVEN +
             "<conf:Recurrence><conf:Type>daily</conf:Type><conf:DayPeriodic>2</conf:DayPeriodic>"
             "<conf:WeekDays>MTWTF--</conf:WeekDays></conf:Recurrence></conf:Timer>",
         [](std::uint32_t index, const Settings& s) {
             // Index="0" reads like a missing Index: place 0, and a trigger value of 1.
             EXPECT_EQ(index, 0u);
             EXPECT_EQ(s.triggerValue, 1);
             EXPECT_EQ(s.recurrenceType, AMO::Timer::Daily);
             EXPECT_EQ(s.periodOrMonth, 2u);
             // The file names Monday to Friday, but the day period of 2 takes precedence and the
             // mask stays empty.
             EXPECT_EQ(s.weekDays.Bits(), 0u);
         }},
        {"daily without any day", "<conf:Timer>" + AT_SEVEN +
                                      "<conf:Recurrence><conf:Type>daily</conf:Type><conf:WeekDays>-------"
                                      "</conf:WeekDays></conf:Recurrence></conf:Timer>",
         [](std::uint32_t, const Settings& s) { EXPECT_EQ(s.weekDays.Bits(), WeekdayMask::NoDay); }},
        {"monthly", "<conf:Timer>" + AT_SEVEN +
                        "<conf:Recurrence><conf:Type>monthly</conf:Type><conf:Day>15</conf:Day>"
                        "<conf:MonthPeriodic>3</conf:MonthPeriodic><conf:WeekDays>M------</conf:WeekDays>"
                        "</conf:Recurrence></conf:Timer>",
         [](std::uint32_t, const Settings& s) {
             EXPECT_EQ(s.recurrenceType, AMO::Timer::Monthly);
             // The day of the month here and for yearly; a periodic recurrence keeps its period in
             // seconds in the same field.
             EXPECT_EQ(s.dayOrTimePeriod, 15u);
             EXPECT_EQ(s.periodOrMonth, 3u);
             // Unlike daily with a period, monthly keeps its weekdays beside the day: Monday alone
             // is bit value 1.
             EXPECT_EQ(s.weekDays.Bits(), 1u);
         }},
        {"yearly", "<conf:Timer>" + AT_SEVEN +
                       "<conf:Recurrence><conf:Type>YEARLY</conf:Type><conf:Day>24</conf:Day><conf:Month>12"
                       "</conf:Month></conf:Recurrence></conf:Timer>",
         [](std::uint32_t, const Settings& s) {
             EXPECT_EQ(s.recurrenceType, AMO::Timer::Yearly);
             EXPECT_EQ(s.dayOrTimePeriod, 24u);
             EXPECT_EQ(s.periodOrMonth, 12u);
         }},
        {"dawn before without offset counts as after, dusk before with offset",
         "<conf:Timer><conf:TimerType><conf:Type>DAWN</conf:Type><conf:Direction>Before</conf:Direction>"
         "<conf:AtEarliest>06:00:00</conf:AtEarliest></conf:TimerType>" + WEEKLY + "</conf:Timer>"
         "<conf:Timer Index=\"2\"><conf:TimerType><conf:Type>dusk</conf:Type><conf:Offset>00:15:00</conf:Offset>"
         "<conf:Direction>before</conf:Direction><conf:RandomTimeFunction>True</conf:RandomTimeFunction>"
         "</conf:TimerType>" + WEEKLY + "</conf:Timer>",
         [](std::uint32_t index, const Settings& s) {
             // This case loads two timers. The one without an Index is at place 0, the one with
             // Index="2" at place 1.
             if (index == 0) {
                 EXPECT_EQ(s.timeType, AMO::Timer::Dawn);
                 // A direction has nothing to act on without an offset, so the offset stays unset
                 // rather than becoming 0.
                 EXPECT_FALSE(s.offset);
                 EXPECT_EQ(s.atEarliest->to_duration(), 6h);
             } else {
                 EXPECT_EQ(s.timeType, AMO::Timer::Dusk);
                 // The offset is in seconds and carries the direction as its sign: 00:15:00 is
                 // 900, and "before" makes it -900.
                 EXPECT_EQ(s.offset, -900);
                 EXPECT_EQ(s.randomDeviation, 15);
             }
         }},
        {"time range with an end time in place of the stop time",
         "<conf:Timer><conf:TimerType><conf:Type>timeRange</conf:Type><conf:StartTime>22:00:00</conf:StartTime>"
         "<conf:EndTime>06:30:00</conf:EndTime></conf:TimerType>" + WEEKLY + "</conf:Timer>",
         [](std::uint32_t, const Settings& s) {
             EXPECT_EQ(s.timeType, AMO::Timer::TimeRange);
             EXPECT_EQ(TimeSeconds(s.time), 22 * 3600);
             // The end is stored as a length from the start, so a range may pass midnight: 22:00
             // to 06:30 is 2 hours plus 6.5 hours, 8.5 hours or 30600 seconds.
             EXPECT_EQ(s.rangeDuration, 8 * 3600 + 1800);
         }},
        {"validity begin and end", "<conf:Timer>" + AT_SEVEN + WEEKLY +
                                       "<conf:Validity><conf:Type>beginEnd</conf:Type><conf:BeginDate>2024-01-01"
                                       "</conf:BeginDate><conf:EndDate>2024-12-31</conf:EndDate></conf:Validity>"
                                       "</conf:Timer>",
         [](std::uint32_t, const Settings& s) {
             EXPECT_EQ(DateOf(s.beginDate), Day(2024, 1, 1));
             EXPECT_EQ(DateOf(s.endDate), Day(2024, 12, 31));
             // Begin and end dates bound the timer by themselves; the count of occurrences stays
             // 0.
             EXPECT_EQ(s.occurrences, 0u);
         }},
        {"validity end, next trigger time element", "<conf:Timer>" + AT_SEVEN + WEEKLY +
                                                        "<conf:ValidityNextTriggerTime><conf:Type>end</conf:Type>"
                                                        "<conf:EndDate>2030-06-30</conf:EndDate>"
                                                        "</conf:ValidityNextTriggerTime></conf:Timer>",
         [](std::uint32_t, const Settings& s) {
             // The element conf:ValidityNextTriggerTime is read like conf:Validity. Type "end"
             // names no begin date, so the validity starts today.
             EXPECT_EQ(DateOf(s.beginDate), Today());
             EXPECT_EQ(DateOf(s.endDate), Day(2030, 6, 30));
         }},
        {"validity occurrences without a begin date", "<conf:Timer>" + AT_SEVEN + WEEKLY +
                                                          "<conf:Validity><conf:Type>occurrences</conf:Type>"
                                                          "<conf:Occurrence>5</conf:Occurrence></conf:Validity>"
                                                          "</conf:Timer>",
         [](std::uint32_t, const Settings& s) {
             EXPECT_EQ(s.occurrences, 5u);
             EXPECT_EQ(DateOf(s.beginDate), Today());
             // The count alone limits this timer, so no end date is made up for it.
             EXPECT_FALSE(AMO::Time::HasValue(s.endDate));
         }},
        {"validity of an unknown type", "<conf:Timer>" + AT_SEVEN + WEEKLY +
                                            "<conf:Validity><conf:Type>forever</conf:Type></conf:Validity></conf:Timer>",
         [](std::uint32_t, const Settings& s) { EXPECT_EQ(DateOf(s.beginDate), Today()); }},
        {"validity without a type reads like none", "<conf:Timer>" + AT_SEVEN + WEEKLY +
                                                        "<conf:Validity><conf:Type/></conf:Validity></conf:Timer>",
         [](std::uint32_t, const Settings& s) {
             // An empty type counts as no validity at all, so the begin date is not set to today
             // as it is for the unknown type "forever".
             EXPECT_FALSE(AMO::Time::HasValue(s.beginDate));
             EXPECT_EQ(s.occurrences, 0u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The channel outlives the case; without this, timers of earlier cases could reach the
        // check of this one.
        DataPoint<AmoCalendarDP>(*channel, 0)->ClearTimerSettings();
        const auto stored = Load(c.timer);
        // With nothing stored the loop below would run no check and the case would pass unnoticed.
        ASSERT_FALSE(stored.empty());
        for (const auto& entry : stored)
            c.check(entry.index, entry.settings);
    }
}

// A period may be written as a plain time or with a date. With a date, the result is the clock
// time of that day in seconds, not the time elapsed since midnight. On 2024-03-31 only two hours
// have passed at 03:00, yet 10800 is expected; on 2024-10-27 the clock shows 02:30 twice, and both
// readings give 2 * 3600 + 1800 = 9000.
TEST_F(TimerElementTest, PeriodicTextsAcrossDaylightSavingChangesInBerlin)
{
    struct Case {
        const char* text;
        std::uint32_t seconds;
    } cases[] = {
        {"01:30:00", 5400},
        {"12:30", 45000},
        {"25:00:00", 90000},            // a period of more than a day reads back as written
        {"2024-03-31 02:30:00", 10800}, // in the spring gap: the gap's start, 03:00 summer time
        {"2024-10-27 02:30:00", 9000},  // in the repeated hour
        {"2024-07-01 02:30:00", 9000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DataPoint<AmoCalendarDP>(*channel, 0)->ClearTimerSettings();
        const auto stored = Load("<conf:Timer>" + AT_SEVEN + "<conf:Recurrence><conf:Type>periodic</conf:Type>"
                                 "<conf:TimePeriodic>" + c.text + "</conf:TimePeriodic></conf:Recurrence></conf:Timer>");
        // Stops the test before the first entry is read from an empty list.
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].settings.recurrenceType, AMO::Timer::Periodic);
        EXPECT_EQ(stored[0].settings.dayOrTimePeriod, c.seconds);
    }
}

// Each text has a single defect in an otherwise complete timer, so that the expected message can
// come only from that defect.
TEST_F(TimerElementTest, BadTimerElementsFailTheChannelWithTheirMessage)
{
    struct Case {
        std::string timer;
        const char* message;
    } cases[] = {
        {"<conf:Timer>" + AT_SEVEN + "</conf:Timer>", "Timer1: Recurrence configuration is empty!"},
        {"<conf:Timer><conf:TimerType><conf:Type>sometimes</conf:Type></conf:TimerType>" + WEEKLY + "</conf:Timer>",
         "Timer1: Unsupported time type: sometimes"},
        {"<conf:Timer><conf:TimerType><conf:Type>pointInTime</conf:Type></conf:TimerType>" + WEEKLY + "</conf:Timer>",
         "Timer1: No time given for point in time configuration!"},
        {"<conf:Timer>" + AT_SEVEN + "<conf:Recurrence><conf:Type>weekly</conf:Type></conf:Recurrence></conf:Timer>",
         "Timer1: Recurrence type 'weekly' has no weekdays!"},
        {"<conf:Timer>" + AT_SEVEN +
             "<conf:Recurrence><conf:Type>monthly</conf:Type><conf:Day>x</conf:Day></conf:Recurrence></conf:Timer>",
         "Timer1: Recurrence type 'monthly' has invalid day!"},
        {"<conf:Timer>" + AT_SEVEN + "<conf:Recurrence><conf:Type>hourly</conf:Type></conf:Recurrence></conf:Timer>",
         "Timer1: Unsupported recurrence type: hourly"},
        {"<conf:Timer>" + AT_SEVEN + WEEKLY +
             "<conf:Validity><conf:Type>occurrences</conf:Type><conf:Occurrence>many</conf:Occurrence>"
             "</conf:Validity></conf:Timer>",
         "Timer1: Next trigger time type 'occurrences' has invalid occurrence!"},
        {"<conf:Timer Index=\"65\">" + AT_SEVEN + WEEKLY + "</conf:Timer>", "Timer1: Timer number 65 is out of range!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The general message at the end of the loop is the same for every case, so one left from
        // the case before would satisfy the check.
        messages.Clear();
        Load(c.timer, false);
        EXPECT_TRUE(HasMessageContaining(messages, c.message)) << messages.ToString();
        // The precise message is followed up by a general one for the whole channel; both carry
        // the channel's name.
        EXPECT_TRUE(HasMessageContaining(messages, "Timer1: Failed to process timer configuration!"));
    }
}

TEST_F(TimerElementTest, TimersBeforeAFailureStayAndARepeatedIndexIsReported)
{
    const std::string good = "<conf:Timer Index=\"1\">" + AT_SEVEN + WEEKLY + "</conf:Timer>";
    const std::string repeated = "<conf:Timer Index=\"1\"><conf:Name>second</conf:Name>" + AT_SEVEN + WEEKLY +
                                 "</conf:Timer>";
    // Four timers in order: the first takes place 0, the second has the same Index and replaces
    // it, the third has no recurrence and fails, and the fourth must not be read. Had it been, it
    // would have replaced "second" by a timer without a name, so the name below shows both the
    // replacement and the stop.
    const auto stored = Load(good + repeated + "<conf:Timer>" + AT_SEVEN + "</conf:Timer>" + good, false);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].settings.name, "second");
    EXPECT_TRUE(HasMessageContaining(messages, "Timer1: Timer number 1 is given more than once"));
}

TEST_F(FunctionChannelTest, TimerChannelWiresItsLinkDataPointAndHiddenTimersAreDisabled)
{
    auto channel = AddChannel("Timer1", TIMER);
    auto lamp = AddTarget("urn:dp:lamp", AmoValueType_Boolean);
    auto level = AddTarget("urn:dp:level", AmoValueType_UInt8);
    auto input = AddTarget("urn:dp:input", AmoValueType_Boolean);
    // Has to come before the load, which looks up the hidden channels while it stores the timers.
    config.AddHiddenTimerChannel(channel->GetObjectID());
    // Here conf:Timer stands directly below conf:Configuration, without the conf:Timers element
    // that Load puts around it; both forms are read.
    ASSERT_TRUE(config.ProcessTimer(File(
        "t", Head("Timer1") + "<conf:InputDataPoints><conf:DataPoint Urn=\"urn:dp:input\"/><conf:Other Urn=\"x\"/>"
                              "<conf:DataPoint Urn=\"urn:dp:unknown\"/></conf:InputDataPoints>"
                              "<conf:OutputDataPoints><conf:DataPoint Urn=\"urn:dp:lamp\" Value=\"true\"/>"
                              "<conf:DataPoint Urn=\"urn:dp:level\"/></conf:OutputDataPoints>"
                              "<conf:Configuration><conf:Timer><conf:Enabled>true</conf:Enabled>" +
                              AT_SEVEN + WEEKLY + "</conf:Timer></conf:Configuration>")))
        << messages.ToString();
    EXPECT_EQ(channel->GetMetaData("conf:EntityId"), "e-Timer1");
    auto timerDp = DataPoint<AmoCalendarDP>(*channel, 0);
    ASSERT_EQ(timerDp->GetTimerSettings().size(), 1u);
    // The file enables this timer, but being on the hidden list overrules it.
    EXPECT_FALSE(timerDp->GetTimerSettings()[0].settings.enabled);

    auto link = channel->GetLinkDp_ptr();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->mapType, 1u);
    // The channel's own timer data point comes first, then the inputs in file order. The element
    // conf:Other is skipped, while an unknown Urn keeps its place as an invalid id and does not
    // fail the load.
    EXPECT_EQ(link->sources.Ids(), (std::vector<std::uint32_t>{timerDp->GetObjectID(), input->GetObjectID(),
                                                              AMO_INVALID_ID}));
    EXPECT_EQ(link->destinations.Ids(), (std::vector<std::uint32_t>{lamp->GetObjectID(), level->GetObjectID()}));
    // The Value text is turned into a value of the target's own type, a boolean here.
    EXPECT_EQ(link->GetDestinationValue(lamp->GetObjectID()).ToString(), "true");
    // An output without a Value is still a destination, but its value stays unset.
    EXPECT_EQ(link->GetDestinationValue(level->GetObjectID()).GetValueType(), AmoValueType_Unset);
}

TEST_F(FunctionChannelTest, TimerAndSwitchTimeChannelFailures)
{
    AddTarget("urn:dp:level", AmoValueType_UInt8);
    auto timer = AddChannel("Timer1", TIMER);
    // A value that is no value of the data point's type fails the channel.
    EXPECT_FALSE(config.ProcessTimer(File("a", Head("Timer1") + "<conf:OutputDataPoints><conf:DataPoint "
                                                                "Urn=\"urn:dp:level\" Value=\"abc\"/>"
                                                                "</conf:OutputDataPoints>")));
    EXPECT_TRUE(Logged("Can't create value for data point with id: "));
    EXPECT_TRUE(HasMessageContaining(messages, "Timer1: Failed to configure input and output data points!"));

    // A channel the device lacks: two errors, and the load goes on.
    messages.Clear();
    // The result is true in spite of the errors, so the messages are the only sign that the file
    // had no effect.
    EXPECT_TRUE(config.ProcessTimer(File("b", Head("Nowhere"))));
    EXPECT_TRUE(HasMessageContaining(messages, "Nowhere: Channel not found!"));
    EXPECT_TRUE(HasMessageContaining(messages, "Nowhere: Failed to retrieve Timer channel!"));

    // A disabled channel gets its mark and flags only.
    EXPECT_TRUE(config.ProcessTimer(File("c", Head("Timer1", false) + "<conf:Configuration><conf:Timer>" + AT_SEVEN +
                                                  WEEKLY + "</conf:Timer></conf:Configuration>")));
    EXPECT_FALSE(timer->IsEnabled());
    // The timer element is valid and would be stored for an enabled channel, so the empty list
    // shows that the configuration was passed over.
    EXPECT_TRUE(DataPoint<AmoCalendarDP>(*timer, 0)->GetTimerSettings().empty());

    // A switch-time channel needs its timer index data point.
    auto switchTime = AddChannel("Switch1", SWITCH_TIME);
    // Position 1 holds the timer index data point; position 0, the calendar, stays so that the
    // timers still have a place to go.
    switchTime->DataPoints().Remove(switchTime->DataPoints().GetObjectIDAt(1));
    messages.Clear();
    EXPECT_FALSE(config.ProcessSwitchTime(File("d", Head("Switch1") + "<conf:Configuration><conf:Timer>" + AT_SEVEN +
                                                       WEEKLY + "</conf:Timer></conf:Configuration>")));
    EXPECT_TRUE(HasMessageContaining(messages, "Switch1: Failed to get Timer Index data point from channel"));
    // The failure does not take back the timer that was already stored.
    EXPECT_EQ(DataPoint<AmoCalendarDP>(*switchTime, 0)->GetTimerSettings().size(), 1u);

    // Files that do not parse or have no channel element.
    messages.Clear();
    // Cut off inside its first tag, so it fails in the parser.
    TestSupport::WriteFile(files / "broken.xml", "<conf:Channel");
    EXPECT_FALSE(config.ProcessSwitchTime({(files / "broken.xml").string(), *device}));
    EXPECT_TRUE(HasMessageContaining(messages, "Failed to load XML file: broken.xml"));
    // Well-formed, but its document element is not a channel, so it gets past the parser and fails
    // at the next step with a different message.
    TestSupport::WriteFile(files / "other.xml", "<Other/>");
    EXPECT_FALSE(config.ProcessTimer({(files / "other.xml").string(), *device}));
    EXPECT_TRUE(HasMessageContaining(messages, "other.xml: Channel has no elements!"));
}

} // namespace
