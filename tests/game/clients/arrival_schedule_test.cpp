// The arrival schedule's rules one at a time, with exact numbers. (A whole
// day on a fake clock runs through the client manager in
// client_manager_test.cpp.)
#include "game/clients/arrival_schedule.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/log_capture.h"

namespace kalio {
namespace {

// The milliseconds after which the schedule first says yes, advancing 1 ms
// at a time (-1: not within limit).
int FirstDue(TArrivalSchedule& schedule, const TArrivalRates& rates, int available,
             const TArrivalCounts& counts, int limit = 100000) {
  for (int ms = 0; ms <= limit; ++ms) {
    if (schedule.IsClientDue(rates, available, counts)) return ms;
    schedule.Advance(1);
  }
  return -1;
}

TEST(ArrivalSchedule, TheFirstClientComesAfterAFifthOfRateEmpty) {
  struct Case {
    int rateEmpty;
    int clock;  // where the clock starts
    int due;    // ms until the first client
  };
  // The clock starts at round(0.8 x rate_empty) and a client is due once
  // it is past rate_empty: after a fifth of it and one more millisecond.
  const Case cases[] = {{10000, 8000, 2001}, {12345, 9876, 2470}, {12500, 10000, 2501}, {5, 4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rateEmpty);
    TArrivalSchedule schedule;
    schedule.Start(c.rateEmpty, 3);
    EXPECT_EQ(schedule.TimeSinceLast(), c.clock);
    EXPECT_EQ(schedule.Phase(), 3);
    EXPECT_EQ(FirstDue(schedule, {6000, 8000, c.rateEmpty}, 3, {0, 0, 10}), c.due);
  }
}

TEST(ArrivalSchedule, PastTheMaximumClientsComeEverSlower) {
  struct Case {
    int served;
    int interval;
  };
  // (served - maximum) x 2000 + 3 x 6000 div 2, whatever the free seats.
  const Case cases[] = {{18, 9000}, {19, 11000}, {20, 13000}, {23, 19000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.served);
    TArrivalSchedule schedule;
    schedule.Start(0, 3);
    EXPECT_EQ(FirstDue(schedule, {6000, 8000, 10000}, 3, {c.served, c.served, 18}), c.interval + 1);
    EXPECT_EQ(schedule.Phase(), 0);
  }
}

TEST(ArrivalSchedule, WithoutAFreeSeatTheFullPaceRuns) {
  TArrivalSchedule schedule;
  schedule.Start(10000, 3);
  EXPECT_EQ(FirstDue(schedule, {12000, 8000, 10000}, 0, {3, 3, 18}), 12000 - 8000 + 1);
  EXPECT_EQ(schedule.Phase(), 0);
}

TEST(ArrivalSchedule, AnIntervalOfZeroNeverSendsAClient) {
  TArrivalSchedule schedule;
  schedule.Start(0, 3);
  EXPECT_EQ(FirstDue(schedule, {0, 0, 0}, 3, {0, 0, 18}, 50000), -1);
}

TEST(ArrivalSchedule, PhaseChanges) {
  struct Case {
    const char* name;
    int phase;  // set up by a first call
    int clock;
    int available;
    TArrivalCounts counts;
    int newPhase;
    int newClock;
  };
  // Three seats; rate_empty 10000, rate_normal 8000, rate_full 12000.
  const Case cases[] = {
      {"empty to normal: the normal interval starts now", 3, 6000, 2, {3, 3, 18}, 2, 0},
      {"full to normal, little waited: the clock stays", 0, 5000, 1, {4, 4, 18}, 1, 5000},
      // 9000 x 3000 div 12000 + 8000 - 3000
      {"full to normal, long waited: scaled down", 0, 9000, 1, {4, 4, 18}, 1, 7250},
      {"normal to normal: nothing moves", 1, 6000, 2, {4, 4, 18}, 1, 6000},
      // max(0, 10000 - (8000 - 5000))
      {"normal to empty: the time waited carries over", 2, 5000, 3, {4, 4, 18}, 3, 7000},
      {"normal to empty, just started: from 0", 2, 1000, 3, {4, 4, 18}, 3, 3000},
      {"still filling the first seats: empty pace", 3, 6000, 1, {2, 2, 18}, 3, 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TArrivalSchedule schedule;
    schedule.Start(0, 3);
    // Into the phase the case starts from.
    if (c.phase == 0) schedule.IsClientDue({12000, 8000, 10000}, 0, c.counts);
    if (c.phase == 1 || c.phase == 2) {
      schedule.IsClientDue({12000, 8000, 10000}, 0, c.counts);
      schedule.IsClientDue({12000, 8000, 10000}, c.phase, c.counts);
    }
    ASSERT_EQ(schedule.Phase(), c.phase);
    schedule.ClientSent();
    schedule.Advance(c.clock);
    schedule.IsClientDue({12000, 8000, 10000}, c.available, c.counts);
    EXPECT_EQ(schedule.Phase(), c.newPhase);
    EXPECT_EQ(schedule.TimeSinceLast(), c.newClock);
  }
}

TEST(ArrivalSchedule, NoRatesAtAllDivideByOneAndSayItOnce) {
  testing_support::LogCapture log;
  TArrivalSchedule schedule;
  schedule.Start(0, 3);
  for (int i = 0; i < 3; ++i) {
    schedule.IsClientDue({0, 0, 0}, 0, {4, 4, 18});
    schedule.ClientSent();
    schedule.Advance(4000);
    EXPECT_FALSE(schedule.IsClientDue({0, 0, 0}, 1, {4, 4, 18}));
  }
  // 4000 x 3000 div 1 + 0 - 3000, and the next ones alike.
  EXPECT_EQ(schedule.TimeSinceLast(), 4000 * 3000 - 3000);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(
      log.messages[0],
      "[WARNING] TClientManager.IsClientDue: Err = neither \"rate_normal\" nor \"rate_full\" is above 0");
}

}  // namespace
}  // namespace kalio
