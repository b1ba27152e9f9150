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
  // `withChildren`: also count the CPU time of child processes that have
  // ended and been waited for meanwhile.
  explicit BenchClock(bool withChildren = false) : withChildren_(withChildren) {
    wall_.start();
    cpuStart_ = CpuMs();
  }

  Elapsed elapsed() const { return {wall_.nsecsElapsed() / 1e6, CpuMs() - cpuStart_}; }

 private:
  double CpuMs() const {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    double ms = ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    if (withChildren_) {
      rusage usage{};
      getrusage(RUSAGE_CHILDREN, &usage);
      ms += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
            (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    return ms;
  }

  bool withChildren_;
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
