// A client's patience as numbers: hearts (0..5) and how much of the current
// heart is left (the fraction, 1 = a full heart). A heart lasts its
// duration D (ms) at patience factor 1; an update of dt ms at factor p
// takes p * dt / D off the fraction. The client widget shows what these
// numbers decide; kept apart so that they can be checked step by step.
#pragma once

namespace kalio {

class TPatience {
 public:
  static constexpr int kMaxHearts = 5;
  static constexpr int kDefaultHeartDuration = 50000;
  // A heart blinks during its last 5 s ...
  static constexpr int kBlinkTime = 5000;
  // ... and a heart won back lasts at least 10 s (both at factor 1).
  static constexpr int kRegainedHeartTime = 10000;
  // A VIP's hearts last 0.66 of its type's.
  static constexpr double kVipShare = 0.66;

  enum class Blink { Unchanged, Starts, Stops };

  int Hearts() const { return hearts_; }
  void SetHearts(int hearts) { hearts_ = hearts; }
  double Fraction() const { return fraction_; }
  int HeartDuration() const { return heartDuration_; }
  void SetHeartDuration(int ms) { heartDuration_ = ms; }
  double MoodLevel() const { return hearts_ + fraction_; }

  // D of a type whose "patience_rate" is seconds per heart, for a VIP
  // 0.66 of it (rounded).
  static int HeartDurationFor(double patienceRate, bool vip);

  // The fraction becomes x. Whether the current heart begins to blink (x
  // falls below 5000 / D) or stops (x rises to it again); nothing without
  // a duration.
  Blink SetFraction(double x);
  // What an update takes off the fraction at factor p; 0 without a
  // duration.
  double Loss(double p, int dt) const;
  // A fraction below 0 means the current heart is used up.
  bool Overdrawn() const { return fraction_ < 0; }
  // After a heart was taken for an overdrawn fraction, the next heart
  // carries the overdraft, so that every heart lasts exactly D.
  void CarryOverdraft() { fraction_ += 1.0; }

  // The hearts after delta (clamped to 0..5) and the fraction that goes
  // with them: full when more than 5 were asked for; and when a heart is
  // won back (delta above 0) at least 10 s of it, i.e. 10000 / D, both
  // sides in parts of a heart. A loss leaves the fraction as it is: the
  // time left of the current heart was earned.
  struct Change {
    int hearts;
    double fraction;
  };
  Change ChangeMood(int delta) const;

 private:
  int hearts_ = 0;
  double fraction_ = 1.0;
  int heartDuration_ = kDefaultHeartDuration;
};

}  // namespace kalio
