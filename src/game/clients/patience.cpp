/*
 * Converts a type's patience rate into a heart duration, finds when the current heart crosses its
 * blink limit, works out the fraction an update takes, and computes the hearts and fraction after
 * a mood change.
 */
#include "game/clients/patience.h"

#include <algorithm>
#include <cmath>

namespace kalio {

int TPatience::HeartDurationFor(double patienceRate, bool vip) {
  // Seconds become ms, rounded: a rate of 50 gives 50000, and the VIP share of that gives 33000.
  int d = static_cast<int>(std::nearbyint(patienceRate * 1000));
  if (vip) d = static_cast<int>(std::nearbyint(kVipShare * d));
  return d;
}

TPatience::Blink TPatience::SetFraction(double x) {
  Blink blink = Blink::Unchanged;
  if (heartDuration_ > 0) {
    // With D = 50000 the limit is 0.1, and only a crossing of it in either direction reports a
    // change.
    const double limit = static_cast<double>(kBlinkTime) / heartDuration_;
    if (fraction_ >= limit && x < limit) blink = Blink::Starts;
    if (fraction_ < limit && x >= limit) blink = Blink::Stops;
  }
  fraction_ = x;
  return blink;
}

double TPatience::Loss(double p, int dt) const { return heartDuration_ > 0 ? p * dt / heartDuration_ : 0.0; }

TPatience::Change TPatience::ChangeMood(int delta) const {
  Change change{std::clamp(hearts_ + delta, 0, kMaxHearts), fraction_};
  if (hearts_ + delta > kMaxHearts) change.fraction = 1.0;
  if (delta > 0 && heartDuration_ > 0)
    change.fraction = std::max(change.fraction, static_cast<double>(kRegainedHeartTime) / heartDuration_);
  return change;
}

}  // namespace kalio
