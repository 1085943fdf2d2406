// When the next client walks in: a pure clock with three paces. While the
// salon is empty (or still filling its first seats) clients come every
// "rate_empty" ms, normally every "rate_normal" ms, and every "rate_full"
// ms when no seat is free or the day's clients are all served (then ever
// slower). The phase remembers which pace ran last, so that a change of
// pace carries the time already waited over instead of starting again.
// Kept apart from the manager so that schedules can be run on a fake clock.
#pragma once

namespace kalio {

struct TArrivalRates {
  int full = 0;    // "rate_full"
  int normal = 0;  // "rate_normal"
  int empty = 0;   // "rate_empty"
};

struct TArrivalCounts {
  int created = 0;  // clients made this level
  int served = 0;   // clients whose services were filled
  int maximum = 0;  // clients to serve
};

class TArrivalSchedule {
 public:
  // After all the day's clients, each further client waits this much more.
  static constexpr int kOverflowStep = 2000;
  // A salon becoming busy again gets its next client at most this long
  // before the normal pace would send one.
  static constexpr int kNormalLead = 3000;

  // The first client comes after a fifth of "rate_empty": the clock starts
  // at 0.8 of it (rounded).
  void Start(int rateEmpty, int freeSeats);
  void Advance(int ms) { timeSinceLast_ += ms; }
  // available: free waiting seats minus the clients walking in. True when
  // the pace's interval is above 0 and below the time since the last
  // client. May move the phase and the clock (see the .cpp).
  bool IsClientDue(const TArrivalRates& rates, int available, const TArrivalCounts& counts);
  // A client was made: the clock starts again.
  void ClientSent() { timeSinceLast_ = 0; }

  int Phase() const { return phase_; }
  int TimeSinceLast() const { return timeSinceLast_; }
  int InitialFreeSeats() const { return initialFreeSeats_; }

 private:
  int initialFreeSeats_ = 0;
  // 0 = full, initialFreeSeats_ = empty, anything else = normal.
  int phase_ = 0;
  int timeSinceLast_ = 0;
  bool divisorLogged_ = false;
};

}  // namespace kalio
