/*
 * Implements the day's arithmetic declared in the header as free functions of their arguments
 * alone. Pace, goals, hint placement, mini-game skipping and candy flights each read only what
 * they are passed.
 */
#include "game/board/level_scoring.h"

#include <algorithm>
#include <cmath>

namespace kalio {

namespace {

// Under the default rounding mode halves go to even: 2.5 gives 2.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

std::optional<double> NextTimeRate(double rate, int expertMoney, const TDayTotals& day) {
  if (expertMoney <= 0 || rate <= 0) return std::nullopt;
  const double earned = 0.99 * (static_cast<double>(day.money) + day.tips);
  // At rate 1 with nothing earned the exponent is 0, f is 1 and the rate stays 1. With 1000 earned
  // against expert money 1000, earned is 990, f ≈ 0.50, and (1.50)/2 ≈ 0.75 is raised to the 0.8
  // floor.
  const double f = std::pow(1.0 / (2.0 * rate), (50.0 * day.removedServices + earned) / expertMoney);
  return std::min(std::max((f + 1.0) * rate / 2.0, kSlowestTimeRate), kFastestTimeRate);
}

bool GoalReached(int goalMoney, const TDayTotals& day) {
  return static_cast<long long>(day.money) + day.tips >= goalMoney;
}

bool ExpertGoalReached(int expertMoney, int expectedMoney) { return expertMoney < expectedMoney; }

double HurriedTimeRate(int levelSeconds, double rate, int playMs) {
  // A 300 s level at rate 1 with 240000 ms played gives 1.25; a play time of 0 counts as 1 ms.
  return std::min(levelSeconds * rate * 1000.0 / std::max(1, playMs), kFastestTimeRate);
}

THintPlacement PlaceHint(TPoint client, int clientHeight, const THintBox& box) {
  THintPlacement at;
  at.top =
      client.y >= box.boardHeight - box.hintHeight - 10 ? client.y - clientHeight - box.hintHeight : client.y;
  // A client at x 100 with a 290-wide hint gives 100 − 145 = −45, clamped to 0.
  at.left = std::max(0, std::min(box.boardWidth - box.hintWidth, client.x - box.hintWidth / 2));
  return at;
}

bool SkipsMiniGame(int combos, bool hasControl) { return !hasControl || (combos >= 3 && combos % 2 == 1); }

int CandyTimerSpeed(int hearts, double moodLevel) { return moodLevel < 5 ? 6 - hearts : 0; }

TFlight FlightBetween(TPoint from, TPoint to) {
  TFlight flight;
  const double distance = std::hypot(static_cast<double>(to.x - from.x), static_cast<double>(to.y - from.y));
  flight.timeToLive = Round(0.8 * distance) + 300;
  // Integer division: from x 0 to x 300 the middle points are at 100 and 200.
  flight.xm1 = from.x + (to.x - from.x) / 3;
  flight.xm2 = to.x + (from.x - to.x) / 3;
  flight.ym1 = (from.y + to.y) / 2 - 70;
  flight.ym2 = (from.y + to.y) / 2 - 60;
  return flight;
}

}  // namespace kalio
