#include "game/clients/arrival_schedule.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/trace_log.h"

namespace kalio {

void TArrivalSchedule::Start(int rateEmpty, int freeSeats) {
  initialFreeSeats_ = freeSeats;
  phase_ = freeSeats;
  timeSinceLast_ = static_cast<int>(std::nearbyint(0.8 * rateEmpty));
}

bool TArrivalSchedule::IsClientDue(const TArrivalRates& rates, int available, const TArrivalCounts& counts) {
  int& t = timeSinceLast_;
  int interval = 0;
  if (available <= 0 || counts.served >= counts.maximum) {
    // Full, or the day's clients all served: slow, and slower with every
    // client past the maximum.
    interval = rates.full;
    if (counts.served >= counts.maximum)
      interval = (counts.served - counts.maximum) * kOverflowStep + (3 * rates.full) / 2;
    phase_ = 0;
  } else if (available >= initialFreeSeats_ || counts.created < initialFreeSeats_) {
    // Empty, or the first seats still filling. Coming back from the normal
    // pace, the time already waited counts against "rate_empty" as it
    // counted against "rate_normal".
    interval = rates.empty;
    if (phase_ != initialFreeSeats_ && counts.created >= initialFreeSeats_) {
      phase_ = initialFreeSeats_;
      t = std::max(0, rates.empty - (rates.normal - t));
    }
  } else {
    interval = rates.normal;
    if (phase_ == initialFreeSeats_) {
      // Leaving the empty pace: the normal interval starts now.
      phase_ = initialFreeSeats_ - 1;
      t = 0;
    } else if (phase_ == 0) {
      // A seat freed after a full spell: the time waited is scaled down, so
      // that the next client comes no sooner than kNormalLead before the
      // normal interval ends. A level that sets neither rate would divide
      // by 0: the divisor is at least 1.
      phase_ = available;
      if (t > rates.normal - kNormalLead) {
        int divisor = std::max(rates.normal, rates.full);
        if (divisor < 1) {
          if (!divisorLogged_)
            WriteLog("TClientManager.IsClientDue: Err = neither \"rate_normal\" nor \"rate_full\" is above 0",
                     LogLevel::Warning);
          divisorLogged_ = true;
          divisor = 1;
        }
        const long long scaled =
            static_cast<long long>(t) * kNormalLead / divisor + rates.normal - kNormalLead;
        t = static_cast<int>(std::min<long long>(scaled, std::numeric_limits<int>::max()));
      }
    }
  }
  return interval > 0 && interval < t;
}

}  // namespace kalio
