/*
 * Checks when time and stored counts make a rate button, a reminder, first-time actions, delayed
 * actions and a tap counter act, together with the tick arithmetic beneath them. For the stored
 * ones, a test moves a test clock and creates the component again on the same screen: each
 * creation stands for a new start, and what carries over is the preference store. Time zones are
 * chosen on purpose, because some records are kept in universal time and others in local time. The
 * tap counter differs: it keeps one object and is measured in run time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ExtrasFixtures.h"
#include "extras/DelayedAction.h"
#include "extras/FirstTimeRunner.h"
#include "extras/RateButton.h"
#include "extras/Reminder.h"
#include "extras/TimeLimitedCounter.h"

using namespace runtime;
using namespace std::chrono_literals;
using xol::core::CivilTime;
using xol::tolbar::Reminder;

namespace {
// 100-ns ticks of 1970-01-01T00:00 counted from 0001-01-01T00:00.
constexpr int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000;
// 3,600 seconds of 10,000,000 ticks each.
constexpr int64_t TICKS_PER_HOUR = 36'000'000'000;
}  // namespace

TEST(WallClock, CountsTicksFromYearOneInUniversalOrLocalTime) {
  // Zone strings of this form count westwards, so EST5 is universal time minus five hours, and the
  // NZST-12 used further down is plus twelve.
  TimeZone zone("EST5");  // five hours behind, no summer time
  TestClock clock(TestClock::At(1970, 1, 1));
  EXPECT_EQ(xol::core::UtcNow().ticks, UNIX_EPOCH_TICKS);
  // Midnight less five hours is 19:00 on the day before, so the ticks and the civil fields must
  // both fall back into 1969.
  EXPECT_EQ(xol::core::LocalNow().ticks, UNIX_EPOCH_TICKS - 5 * TICKS_PER_HOUR);
  EXPECT_EQ(xol::core::LocalNow().civil, (CivilTime{1969, 12, 31, 19, 0, 0}));

  clock.Set(TestClock::At(1970, 1, 1) + 1500ms);
  EXPECT_EQ(xol::core::UtcNow().ticks, UNIX_EPOCH_TICKS + 15'000'000) << "the fraction of a second is kept";

  // CivilTime ends at whole seconds: the 1.5 seconds come back as second 1, although the ticks
  // keep the half.
  const auto back = xol::core::WallTimeFromTicks(xol::core::UtcNow().ticks);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->civil, (CivilTime{1970, 1, 1, 0, 0, 1}));
  // Ticks below 0 or above MAX_TICKS give an empty result instead of a wrapped date.
  EXPECT_FALSE(xol::core::WallTimeFromTicks(-1));
  EXPECT_FALSE(xol::core::WallTimeFromTicks(xol::core::MAX_TICKS + 1));
  EXPECT_EQ(xol::core::TicksFromCivil({1, 1, 1, 0, 0, 0}), 0);
}

// ---------------------------------------------------------------------------------------------

namespace {
struct RateButtonScreen : ExtrasScreen {
  explicit RateButtonScreen(const char* timeZone = "UTC0") : ExtrasScreen(timeZone) {}
  // One program start: the menu makes its rate button; whether it is still on afterwards.
  bool StartShowsButton(int32_t days, int32_t starts) {
    // The button decides during its creation, so its active flag can be read at once. The store
    // and the clock belong to the screen and outlive the call, which is what makes the next call a
    // later start.
    auto& button = Create<RateButton>([&](RateButton& b) {
      b.daysSinceInstall = days;
      b.minStarts = starts;
    });
    return button.Object().ActiveSelf();
  }
  // The -1 tells a counter that was never written from one that stands at zero.
  int32_t Counted() { return prefs.store.GetInt(RateButton::START_COUNTER_KEY, -1); }
};
}  // namespace

TEST(RateButton, ShowsFromTheThirdStartWithinThirtyDaysOfTheInstallation) {
  RateButtonScreen s;
  const auto installed = TestClock::At(2026, 3, 10, 9);
  struct Start {
    std::chrono::hours sinceInstall;
    bool visible;
    int32_t counted;
  };
  // Two starts on the first day count separately, so the third start, on day 2, shows the button.
  // Day 30 is still inside the window. The counter stands still at 4 on days 31 and 40 and goes on
  // to 5 when the clock is set back to day 29.
  const std::vector<Start> starts = {
      {0h, false, 1}, {5h, false, 2}, {24h * 2, true, 3}, {24h * 30, true, 4},
      {24h * 31, false, 4},  // outside the window: hidden and not counted
      {24h * 40, false, 4}, {24h * 29, true, 5},
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(testing::Message() << start.sinceInstall.count() << " hours after the installation");
    s.clock.Set(installed + start.sinceInstall);
    EXPECT_EQ(s.StartShowsButton(30, 3), start.visible);
    EXPECT_EQ(s.Counted(), start.counted);
  }
}

TEST(RateButton, StoresTheInstallationOnceAsUniversalTicks) {
  RateButtonScreen s;
  TimeZone zone("EST5");
  s.clock.Set(TestClock::At(1970, 1, 2, 3));
  s.StartShowsButton(30, 3);
  // 03:00 on 2 January is 24 + 3 = 27 hours after the epoch in universal time. In EST5 it would be
  // 22, so a record kept in local time would fail here.
  const std::string first = std::to_string(UNIX_EPOCH_TICKS + 27 * TICKS_PER_HOUR);
  EXPECT_EQ(s.prefs.store.GetString(RateButton::FIRST_START_KEY), first);
  // A later start must leave the record alone, or the window would move along with every start and
  // never end.
  s.clock.Advance(24h * 3);
  s.StartShowsButton(30, 3);
  EXPECT_EQ(s.prefs.store.GetString(RateButton::FIRST_START_KEY), first);
}

// Minimums of 0 and 1 behave alike, since the first start already counts as one.
class RateButtonFewStarts : public testing::TestWithParam<int32_t> {};

TEST_P(RateButtonFewStarts, ShowsFromTheFirstStartWithinTheWindow) {
  RateButtonScreen s;
  EXPECT_TRUE(s.StartShowsButton(30, GetParam()));
  s.clock.Advance(24h * 10);
  EXPECT_TRUE(s.StartShowsButton(30, GetParam()));
  // 10 + 21 = 31 days, one past the window of 30: enough starts do not help once the window is
  // over.
  s.clock.Advance(24h * 21);
  EXPECT_FALSE(s.StartShowsButton(30, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(MinStarts, RateButtonFewStarts, testing::Values(0, 1));

TEST(RateButton, MeasuresTheWindowByDayOfTheYearAlone) {
  struct Case {
    const char* what;
    TestClock::Instant installed, started;
    bool visible;
  };
  // The measure is the difference between day-of-year numbers without its sign. 30 December 2025
  // is day 364 and 2 January 2026 is day 2, so three real days measure as 362, while 1 June of
  // both years has the same number and measures as 0.
  const std::vector<Case> cases = {
      {"30 Dec to 2 Jan is 362 days", TestClock::At(2025, 12, 30, 10), TestClock::At(2026, 1, 2, 10), false},
      {"the same date a year later is 0 days", TestClock::At(2025, 6, 1, 10), TestClock::At(2026, 6, 1, 10), true},
      {"2 Jan to 30 Dec of the same year is 362 days", TestClock::At(2026, 1, 2), TestClock::At(2026, 12, 30), false},
      {"days of the universal date, not the local one", TestClock::At(2026, 3, 10, 1), TestClock::At(2026, 3, 11, 23), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This zone matters for the last case: the universal dates are 10 and 11 March, one day apart,
    // but the local ones are 10 and 12 March, which a window of 1 would exclude.
    RateButtonScreen s("NZST-12");  // twelve hours ahead: the local date is often another one
    s.clock.Set(c.installed);
    // A window of one day and no minimum of starts leave the dates alone to decide.
    ASSERT_TRUE(s.StartShowsButton(1, 0));
    s.clock.Set(c.started);
    EXPECT_EQ(s.StartShowsButton(1, 0), c.visible);
  }
}

TEST(RateButton, AnUnreadableInstallationTimeIsLoggedAndTakenAsThisStart) {
  RateButtonScreen s;
  s.prefs.store.SetString(RateButton::FIRST_START_KEY, "yesterday");
  EXPECT_TRUE(s.StartShowsButton(30, 0));
  EXPECT_EQ(CountLogged(s.log.Entries(), LogLevel::Error), 1u);
  // The replacement is written back, so a later start finds a readable record. The exact
  // comparison relies on the test clock standing still.
  EXPECT_EQ(s.prefs.store.GetString(RateButton::FIRST_START_KEY), std::to_string(xol::core::UtcNow().ticks));
}

// ---------------------------------------------------------------------------------------------

namespace {
struct ReminderScreen : ExtrasScreen {
  explicit ReminderScreen(const char* timeZone = "UTC0") : ExtrasScreen(timeZone) {}
  // One creation of the screen: whether the reminder showed its element.
  bool Shows(bool showAtStart = true, int32_t period = 1) {
    GameObject* shown = nullptr;
    // The fields are assigned after AddComponent, so this relies on the reminder not acting before
    // the callback has set them. The element starts inactive, so finding it active afterwards
    // means that the reminder switched it on.
    world.Build([&] {
      shown = &world.CreateObject("rate_reminder");
      shown->SetActive(false);
      auto& reminder = world.CreateObject("reminder").AddComponent<Reminder>(prefs.store);
      reminder.showAtStart = showAtStart;
      reminder.reminderPeriodDays = period;
      reminder.objectToEnable = shown;
    });
    return shown->ActiveSelf();
  }
  // The fallback text tells a missing key from a blank one.
  std::string Stored() { return prefs.store.GetString(Reminder::LAST_SHOW_TIME_KEY, "<absent>"); }
};
}  // namespace

TEST(Reminder, StoresItsShowingAsLocalTimeInOneFixedForm) {
  ReminderScreen s("EST5");
  // 15:06:17 less five hours is 10:06:17 on the same day; the second time below, 04:00:09, falls
  // back across midnight, so its date changes too.
  s.clock.Set(TestClock::At(2026, 12, 23, 15, 6, 17));
  EXPECT_TRUE(s.Shows()) << "never shown before: due";
  EXPECT_EQ(s.Stored(), "12/23/2026 10:06:17");
  s.clock.Set(TestClock::At(2027, 1, 5, 4, 0, 9));
  EXPECT_TRUE(s.Shows());
  EXPECT_EQ(s.Stored(), "01/04/2027 23:00:09") << "24-hour clock, two-digit fields";
}

TEST(Reminder, IsDueOnceMoreWholeDaysThanItsPeriodHavePassed) {
  struct Case {
    int32_t period;
    std::chrono::minutes sinceShown;
    bool due;
  };
  // The time passed is cut down to whole days and must exceed the period. For a period of 1, 47
  // hours are 1 day and not due, while 48 hours are 2 and due. A period of 0 is due after a full
  // day, not at once.
  const std::vector<Case> cases = {
      {1, 24h + 23h, false}, {1, 48h, true}, {1, 24h * 30, true}, {1, 0min, false},
      {3, 24h * 3 + 23h + 59min, false}, {3, 24h * 4, true}, {0, 24h, true}, {0, 23h + 59min, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "period " << c.period << ", shown " << c.sinceShown.count() << " minutes ago");
    ReminderScreen s;
    ASSERT_TRUE(s.Shows(true, c.period));
    const std::string first = s.Stored();
    s.clock.Advance(c.sinceShown);
    EXPECT_EQ(s.Shows(true, c.period), c.due);
    // A creation that shows nothing must not touch the record, or frequent visits would put the
    // reminder off for ever.
    EXPECT_EQ(s.Stored() != first, c.due) << "only a showing is stored";
  }
}

TEST(Reminder, AnUnreadableLastShowingIsLoggedAndNotShown) {
  const std::vector<std::string> texts = {
      "23.12.2026 10:06:17",   // another culture's form
      "12/23/2026 10:06",      // no seconds
      "02/30/2026 10:00:00",   // no such day
      "12/23/2026 24:00:00",   // no such hour
      "12/23/2026 1a:00:00",
      "Tuesday",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    ReminderScreen s;
    s.prefs.store.SetString(Reminder::LAST_SHOW_TIME_KEY, text);
    EXPECT_FALSE(s.Shows());
    const auto entries = s.log.Entries();
    EXPECT_EQ(CountLogged(entries, LogLevel::Error), 1u);
    ASSERT_FALSE(entries.empty());
    // The error must be the last entry and quote the rejected text, which the stored record no
    // longer holds afterwards.
    EXPECT_NE(entries.back().text.find(text), std::string::npos) << entries.back().text;
    // It counts as a showing, so the schedule carries on instead of stopping for good.
    s.clock.Advance(24h);
    EXPECT_FALSE(s.Shows());
    // One day is not more than the period of 1; after this second day the count is 2 and the
    // reminder is due.
    s.clock.Advance(24h);
    EXPECT_TRUE(s.Shows());
  }
}

TEST(Reminder, ReadsItsOwnFormWithSurroundingWhiteSpaceAndTakesBlankAsNeverShown) {
  ReminderScreen s;
  s.clock.Set(TestClock::At(2026, 12, 24, 10, 6, 17));
  // The clock stands exactly 24 hours after this record. Unreadable text would show nothing
  // either, so the error count at the end is what proves that it was read.
  s.prefs.store.SetString(Reminder::LAST_SHOW_TIME_KEY, "  12/23/2026 10:06:17\n");
  EXPECT_FALSE(s.Shows()) << "one day is not more than one";
  s.prefs.store.SetString(Reminder::LAST_SHOW_TIME_KEY, " \t ");
  EXPECT_TRUE(s.Shows());
  EXPECT_EQ(CountLogged(s.log.Entries(), LogLevel::Error), 0u);
}

TEST(Reminder, WithoutShowAtStartNeverShowsByItself) {
  ReminderScreen s;
  EXPECT_FALSE(s.Shows(false));
  EXPECT_EQ(s.Stored(), "<absent>");
  // A readable old record changes nothing: with showAtStart off, the reminder neither shows nor
  // rewrites it.
  s.prefs.store.SetString(Reminder::LAST_SHOW_TIME_KEY, "01/01/2000 00:00:00");
  EXPECT_FALSE(s.Shows(false));
  EXPECT_EQ(s.Stored(), "01/01/2000 00:00:00");
}

TEST(Reminder, ShowCanBeCalledByTheScreenAtAnyTime) {
  ReminderScreen s;
  GameObject& element = s.world.CreateObject("rate_reminder");
  element.SetActive(false);
  auto& reminder = s.Create<Reminder>([&](Reminder& r) { r.objectToEnable = &element; });
  // Creation has not shown anything by itself here, so the reminder is still due. Show() records
  // the showing, which is why ShouldShow() turns false right after it.
  EXPECT_TRUE(reminder.ShouldShow());
  reminder.Show();
  EXPECT_TRUE(element.ActiveSelf());
  EXPECT_FALSE(reminder.ShouldShow());
}

// ---------------------------------------------------------------------------------------------

namespace {
constexpr const char* FLAG = "tutorial_shown";

// One creation of the runner's element; how often its actions ran.
int RunsAt(ExtrasScreen& s, bool debug) {
  int runs = 0;
  // The action refers to a local variable, so it must not run after this function returns; the
  // count is complete because the actions run during creation.
  s.Create<FirstTimeRunner>([&](FirstTimeRunner& r) {
    r.flagName = FLAG;
    r.debug = debug;
    r.onStart = {[&] { ++runs; }};
  });
  return runs;
}
}  // namespace

TEST(FirstTimeRunner, RunsAtTheFirstCreationAndAgainOnlyAfterItsKeyIsDeleted) {
  ExtrasScreen s;
  EXPECT_EQ(RunsAt(s, false), 1);
  EXPECT_EQ(s.prefs.store.GetInt(FLAG, 0), 1);
  EXPECT_EQ(RunsAt(s, false), 0);
  EXPECT_EQ(RunsAt(s, false), 0);
  s.prefs.store.DeleteKey(FLAG);
  EXPECT_EQ(RunsAt(s, false), 1);
  EXPECT_EQ(RunsAt(s, false), 0);
}

TEST(FirstTimeRunner, WithDebugRunsAtEveryCreation) {
  ExtrasScreen s;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RunsAt(s, true), 1) << "creation " << i;
  // Debug ignores the key but still writes it, so a creation without debug afterwards would not
  // run the actions.
  EXPECT_EQ(s.prefs.store.GetInt(FLAG, 0), 1);
}

TEST(FirstTimeRunner, RunsEveryActionInOrderAndAnEmptyListMarksTheKeyToo) {
  ExtrasScreen s;
  std::vector<int> calls;
  s.Create<FirstTimeRunner>([&](FirstTimeRunner& r) {
    r.flagName = "intro";
    r.onStart = {[&] { calls.push_back(1); }, [&] { calls.push_back(2); }};
  });
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  s.Create<FirstTimeRunner>([&](FirstTimeRunner& r) { r.flagName = "silent"; });
  EXPECT_EQ(s.prefs.store.GetInt("silent", 0), 1);
}

// ---------------------------------------------------------------------------------------------

namespace {
// One creation of the element; whether its actions ran.
bool DelayedRuns(ExtrasScreen& s, float days, int32_t identity = 7) {
  bool ran = false;
  s.Create<DelayedAction>([&](DelayedAction& a) {
    a.identity = identity;
    a.daysAfterFirstRun = days;
    a.action = {[&] { ran = true; }};
  });
  return ran;
}
}  // namespace

TEST(DelayedAction, RunsAtEveryCreationFromTheGivenWholeDaysAfterTheFirstOne) {
  struct Case {
    float days;
    std::vector<std::pair<std::chrono::hours, bool>> creations;  // since the first one; ran
  };
  // The first creation just records the time and does not run the actions, even for 0 days. Later
  // ones compare whole days with the fraction: for 2.5, 71 hours are 2 days and too few, 72 hours
  // are 3 and enough.
  const std::vector<Case> cases = {
      {0.0f, {{0h, false}, {0h, true}, {24h, true}}},
      {2.5f, {{0h, false}, {48h, false}, {48h + 23h, false}, {72h, true}, {24h * 10, true}}},
      {1.0f, {{0h, false}, {23h, false}, {24h, true}, {25h, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.days << " days");
    ExtrasScreen s;
    const auto first = s.clock.Now();
    for (const auto& [since, ran] : c.creations) {
      s.clock.Set(first + since);
      EXPECT_EQ(DelayedRuns(s, c.days), ran) << since.count() << " hours after the first creation";
    }
  }
}

TEST(DelayedAction, KeepsTheLocalTimeOfTheFirstCreationUnderItsIdentity) {
  ExtrasScreen s("EST5");
  s.clock.Set(TestClock::At(1970, 1, 2, 3));
  DelayedRuns(s, 1, 42);
  // 03:00 on 2 January less five hours is 22:00 on 1 January, 22 hours after the epoch. Unlike the
  // rate button's record, this one is in local time.
  const std::string first = std::to_string(UNIX_EPOCH_TICKS + 22 * TICKS_PER_HOUR);
  EXPECT_EQ(s.prefs.store.GetString("42firstRun"), first);
  s.clock.Advance(24h * 5);
  EXPECT_TRUE(DelayedRuns(s, 1, 42));
  EXPECT_FALSE(DelayedRuns(s, 1, 43)) << "another identity has its own first creation";
  EXPECT_EQ(s.prefs.store.GetString("42firstRun"), first) << "written once";
}

TEST(DelayedAction, AnUnreadableRecordIsLoggedAndStartsAgainFromNow) {
  ExtrasScreen s;
  s.prefs.store.SetString("7firstRun", "12/23/2026");
  // Even 0 days do not run the actions here: the bad record is replaced by the present time and
  // this creation counts as the first, so the next one runs them.
  EXPECT_FALSE(DelayedRuns(s, 0));
  EXPECT_EQ(CountLogged(s.log.Entries(), LogLevel::Error), 1u);
  EXPECT_TRUE(DelayedRuns(s, 0));
}

// ---------------------------------------------------------------------------------------------

namespace {
struct CounterScreen : ExtrasScreen {
  int fired = 0;
  GameObject* element = nullptr;

  CounterScreen() {
    Create<TimeLimitedCounter>(
        [&](TimeLimitedCounter& c) {
          // The limit has to be passed, not just reached: five taps are allowed and the sixth
          // fires.
          c.taps = 5;
          c.seconds = 2;
          c.onTapsLimitReached = {[&] { ++fired; }};
          element = &c.Object();
          // The taps are aimed at the object itself, so it gets a place, a size and touch input.
          element->SetLocalPosition({300, 300, 0});
          element->SetRect(100, 40);
          element->SetTouchable(true);
        },
        "logo");
  }
  void Taps(int n) {
    for (int i = 0; i < n; ++i) run.TapObject(*element);
  }
};
}  // namespace

TEST(TimeLimitedCounter, TheSixthQuickTapFiresAndTheSeventhStartsCountingAgain) {
  CounterScreen s;
  s.Taps(5);
  EXPECT_EQ(s.fired, 0);
  s.Taps(1);
  EXPECT_EQ(s.fired, 1);
  // Taps 7 to 11 make five in the new count, one short of firing; the twelfth is its sixth.
  s.Taps(5);
  EXPECT_EQ(s.fired, 1) << "the seventh tap began a new count";
  s.Taps(1);
  EXPECT_EQ(s.fired, 2);
}

TEST(TimeLimitedCounter, TapsSpreadOverMoreThanTheTimeDoNotFire) {
  CounterScreen s;
  s.Taps(3);
  s.run.RunFor(2.5f);
  s.Taps(3);
  EXPECT_EQ(s.fired, 0) << "the fourth tap came too late and began a new series";
  // The series that began after the pause stands at three, so three more bring it to six.
  s.Taps(3);
  EXPECT_EQ(s.fired, 1);
}

TEST(TimeLimitedCounter, AfterFiringTheNextSeriesBeginsWithTheFirstTapOverTheTime) {
  CounterScreen s;
  s.run.RunFor(2.5f);
  s.Taps(6);
  ASSERT_EQ(s.fired, 1);
  // The new series begins at about 3.5 seconds, not with the firing at about 2.5. Its sixth tap
  // comes at about 5.0: some 2.5 seconds after the firing, which would be too late, but 1.5 after
  // the series' own first tap.
  s.run.RunFor(1.0f);
  s.Taps(1);  // more than 2 seconds into the run: a new series from here
  s.run.RunFor(1.5f);
  s.Taps(4);
  EXPECT_EQ(s.fired, 1);
  s.Taps(1);
  EXPECT_EQ(s.fired, 2) << "six taps within 2 seconds of the series' first";
}
