// The arithmetic of a working day, apart from the board: how the day is
// judged, how the player's pace ("time_rate") follows the days played, when
// the expert goal is reached and how much it hurries the clock, where a
// hint is placed beside a client, when a mini-game is skipped for a combo,
// and the flights of trinkets and candies. Pure functions, no board state,
// so each rule can be checked case by case.
#pragma once

#include <optional>

#include "engine/engine_interfaces.h"

namespace kalio {

// The bounds the player's pace is kept in.
inline constexpr double kSlowestTimeRate = 0.8;
inline constexpr double kFastestTimeRate = 1.5;

// What the day earned and how hard it was.
struct TDayTotals {
  int money = 0;            // paid by clients (counter 1)
  int tips = 0;             // counter 2
  int removedServices = 0;  // services cut from clients (counter 14)
};

// The pace of the next normal level after a day played at rate: nothing
// (the pace stays) when the level has no expert money. A good day moves the
// pace toward 1 / (2 rate) ... rate, a poor one keeps it low; always within
// 0.8 .. 1.5.
std::optional<double> NextTimeRate(double rate, int expertMoney, const TDayTotals& day);

// The day reaches its goal when money and tips together reach it.
bool GoalReached(int goalMoney, const TDayTotals& day);

// The expert goal is reached once the money the salon can count on (what
// it earned plus what its clients have been served so far) exceeds the
// expert money.
bool ExpertGoalReached(int expertMoney, int expectedMoney);

// The pace that makes the rest of the day as long as the part already
// played would have to be for the whole day: level seconds x rate x 1000
// over the play time, at most 1.5.
double HurriedTimeRate(int levelSeconds, double rate, int playMs);

// Where a hint beside a client is shown: below its feet, or above its head
// when it stands within the hint's height (and 10 pixels) of the bottom;
// horizontally centred on it, kept inside the board.
struct THintPlacement {
  int top = 0;
  int left = 0;
};
struct THintBox {
  int boardWidth = 0;
  int boardHeight = 0;
  int hintWidth = 290;
  int hintHeight = 140;
};
THintPlacement PlaceHint(TPoint client, int clientHeight, const THintBox& box);

// A mini-game is not played (it counts as played well) when the station's
// combo count is 3 or more and odd, or there is no control to play it on.
bool SkipsMiniGame(int combos, bool hasControl);

// How fast the candy timer runs for the unhappiest client: 6 - its hearts
// while its mood is below 5, else not at all.
int CandyTimerSpeed(int hearts, double moodLevel);

// A flight from one point to another: its duration (0.8 ms a pixel plus
// 300 ms) and the two middle points of its curve (a third of the way from
// each end, 70 and 60 pixels above the middle height).
struct TFlight {
  int timeToLive = 0;
  int xm1 = 0;
  int xm2 = 0;
  int ym1 = 0;
  int ym2 = 0;
};
TFlight FlightBetween(TPoint from, TPoint to);

}  // namespace kalio
