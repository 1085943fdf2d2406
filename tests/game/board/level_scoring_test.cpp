#include "game/board/level_scoring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace kalio {
namespace {

// The pace written to the profile, to 4 decimals.
double Rounded4(double v) { return std::nearbyint(v * 10000) / 10000; }

TEST(NextTimeRate, FollowsTheDayWithinItsBounds) {
  struct Case {
    double rate;
    int expert;
    TDayTotals day;
    std::optional<double> next;
  };
  const Case cases[] = {
      // A poor day at the normal pace: held at the slowest pace.
      {1.0, 500, {300, 80, 0}, 0.8},
      {1.2, 500, {300, 80, 0}, 0.9105},
      // Services cut count 50 each.
      {1.5, 500, {500, 100, 2}, 0.9132},
      // A level without expert money leaves the pace alone.
      {1.2, 0, {300, 80, 0}, std::nullopt},
      // Nothing earned: f is 1, the pace stays (up to the bound).
      {1.0, 500, {0, 0, 0}, 1.0},
      {1.6, 500, {0, 0, 0}, 1.5},
      // Far above the expert money: f goes to 0, the pace to rate / 2.
      {2.4, 100, {5000, 0, 0}, 1.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " " + std::to_string(c.expert));
    std::optional<double> next = NextTimeRate(c.rate, c.expert, c.day);
    ASSERT_EQ(next.has_value(), c.next.has_value());
    if (next) {
      EXPECT_EQ(Rounded4(*next), *c.next);
    }
  }
}

TEST(GoalReached, MoneyAndTipsTogetherExactlyAtTheGoalComplete) {
  struct Case {
    int goal, money, tips;
    bool reached;
  };
  const Case cases[] = {{380, 300, 80, true}, {380, 300, 79, false}, {380, 380, 0, true},
                        {0, 0, 0, true},      {100, 0, 100, true},   {1, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.goal) + " " + std::to_string(c.money) + "+" + std::to_string(c.tips));
    EXPECT_EQ(GoalReached(c.goal, {c.money, c.tips, 0}), c.reached);
  }
}

TEST(ExpertGoal, ReachedOnlyAboveTheExpertMoneyAndHurriesTheClock) {
  EXPECT_FALSE(ExpertGoalReached(500, 500));
  EXPECT_TRUE(ExpertGoalReached(500, 501));
  EXPECT_TRUE(ExpertGoalReached(0, 1));
  EXPECT_FALSE(ExpertGoalReached(0, 0));
  struct Case {
    int seconds;
    double rate;
    int playMs;
    double hurried;
  };
  const Case cases[] = {
      // Half the day played: the rest goes twice as fast, but at most 1.5.
      {120, 1.0, 60000, 1.5},
      {120, 1.0, 100000, 1.2},
      {120, 0.9, 90000, 1.2},
      // Reached at once (no play time yet): counted as 1 ms.
      {120, 1.0, 0, 1.5},
      // Late in the day the clock may even slow.
      {100, 1.0, 125000, 0.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playMs);
    EXPECT_DOUBLE_EQ(HurriedTimeRate(c.seconds, c.rate, c.playMs), c.hurried);
  }
}

TEST(PlaceHint, BelowTheClientOrAboveItNearTheBottomInsideTheBoard) {
  struct Case {
    TPoint client;
    int height;
    THintPlacement at;
  };
  const THintBox box{1024, 768, 290, 140};
  const Case cases[] = {
      // Near the bottom: above the client's head; pushed in from the right.
      {{900, 650}, 150, {360, 734}},
      // The first height that counts as near the bottom: 768 - 140 - 10.
      {{500, 618}, 100, {378, 355}},
      {{500, 617}, 100, {617, 355}},
      // Pushed in from the left.
      {{50, 100}, 100, {100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.client.x) + "," + std::to_string(c.client.y));
    const THintPlacement at = PlaceHint(c.client, c.height, box);
    EXPECT_EQ(at.top, c.at.top);
    EXPECT_EQ(at.left, c.at.left);
  }
}

TEST(SkipsMiniGame, OddCombosFromThreeOrNoControl) {
  struct Case {
    int combos;
    bool control;
    bool skipped;
  };
  const Case cases[] = {{0, true, false}, {1, true, false}, {2, true, false},
                        {3, true, true},  {4, true, false}, {5, true, true},
                        {6, true, false}, {0, false, true}, {4, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.combos) + (c.control ? " control" : " none"));
    EXPECT_EQ(SkipsMiniGame(c.combos, c.control), c.skipped);
  }
}

TEST(CandyTimerSpeed, FasterForUnhappierClientsStoppedFromMoodFive) {
  EXPECT_EQ(CandyTimerSpeed(1, 1.5), 5);
  EXPECT_EQ(CandyTimerSpeed(4, 4.99), 2);
  EXPECT_EQ(CandyTimerSpeed(5, 5.0), 0);
  EXPECT_EQ(CandyTimerSpeed(5, 5.5), 0);
}

TEST(FlightBetween, ThirdsOfTheWayAboveTheMiddleAndTimeByDistance) {
  // 300 x 400: 500 pixels, 400 ms of flight plus 300.
  const TFlight flight = FlightBetween({100, 500}, {400, 100});
  EXPECT_EQ(flight.timeToLive, 700);
  EXPECT_EQ(flight.xm1, 200);
  EXPECT_EQ(flight.xm2, 300);
  EXPECT_EQ(flight.ym1, 230);
  EXPECT_EQ(flight.ym2, 240);
  // Thirds truncate toward zero both ways.
  const TFlight back = FlightBetween({10, 0}, {0, 0});
  EXPECT_EQ(back.xm1, 7);
  EXPECT_EQ(back.xm2, 3);
  EXPECT_EQ(back.timeToLive, 308);
  EXPECT_EQ(FlightBetween({0, 0}, {5, 0}).timeToLive, 304);  // 4.0
  EXPECT_EQ(FlightBetween({0, 0}, {0, 0}).timeToLive, 300);
}

}  // namespace
}  // namespace kalio
