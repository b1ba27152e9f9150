#pragma once
// Wall-clock and CPU time together: the CPU time stays meaningful when other
// work shares the machine, the wall-clock time is what a user waits.

#include <QElapsedTimer>

#include <sys/resource.h>
#include <time.h>

namespace text::bench {

struct Elapsed {
  double wallMs = 0;
  double cpuMs = 0;
};

class BenchClock {
 public:
  enum class Counted {
    Self,      // this process
    Children,  // child processes that ended and were waited for meanwhile
    ThisThread,
  };

  explicit BenchClock(Counted counted = Counted::Self) : counted_(counted) {
    wall_.start();
    cpuStart_ = CpuMs();
  }

  Elapsed elapsed() const {
    return {double(wall_.nsecsElapsed()) / 1e6, CpuMs() - cpuStart_};
  }

 private:
  double CpuMs() const {
    if (counted_ == Counted::Children) {
      rusage usage{};
      getrusage(RUSAGE_CHILDREN, &usage);
      return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
             double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    timespec ts{};
    clock_gettime(counted_ == Counted::ThisThread ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
  }

  Counted counted_;
  QElapsedTimer wall_;
  double cpuStart_;
};

// Keeps the best wall-clock and the best CPU time of several runs.
struct Best {
  double wallMs = 1e300;
  double cpuMs = 1e300;
  void add(const Elapsed& e) {
    if (e.wallMs < wallMs) wallMs = e.wallMs;
    if (e.cpuMs < cpuMs) cpuMs = e.cpuMs;
  }
};

}  // namespace text::bench
