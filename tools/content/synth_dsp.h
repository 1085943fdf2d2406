// Small building blocks shared by the sound-effect and music synthesisers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace kalio::content {

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A fixed-seed noise source, so that a recipe always gives the same file.
class Noise {
 public:
  explicit Noise(uint32_t seed = 0x2545F491u) : state_(seed ? seed : 1u) {}
  // Uniform in [-1, 1).
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  uint32_t state_;
};

// State-variable filter (trapezoidal form): stable under fast cutoff sweeps.
class SvFilter {
 public:
  enum Mode { LowPass, HighPass, BandPass };
  double Process(double in, double cutoff, double q, double rate, Mode mode) {
    cutoff = std::clamp(cutoff, 10.0, rate * 0.45);
    const double g = std::tan(std::numbers::pi * cutoff / rate);
    const double k = 1.0 / std::max(q, 0.05);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double v3 = in - ic2_;
    const double v1 = a1 * ic1_ + g * a1 * v3;
    const double v2 = ic2_ + g * v1;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    switch (mode) {
      case LowPass:
        return v2;
      case HighPass:
        return in - k * v1 - v2;
      default:
        return v1;
    }
  }

 private:
  double ic1_ = 0, ic2_ = 0;
};

inline double MidiFrequency(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

}  // namespace kalio::content
