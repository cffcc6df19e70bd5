// What the shell's benchmarks share: their goals, each figure printed beside
// its goal, a missed goal ending the benchmark with exit code 1; and timing.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

class Goals {
 public:
  // `value` should be no more than `goal`.
  void at_most(const char* what, double value, double goal, const char* unit) {
    judge(what, value, "<=", goal, unit, value <= goal);
  }
  // `value` should be no less than `goal`.
  void at_least(const char* what, double value, double goal, const char* unit) {
    judge(what, value, ">=", goal, unit, value >= goal);
  }
  int exit_code() const { return missed_ ? 1 : 0; }

 private:
  void judge(const char* what, double value, const char* op, double goal, const char* unit, bool met) {
    std::printf("goal: %s %.2f%s %s %.2f%s: %s\n", what, value, unit, op, goal, unit, met ? "met" : "MISSED");
    std::fflush(stdout);
    if (!met) missed_ = true;
  }
  bool missed_ = false;
};

// The median time of `rounds` calls of `f`, in `Unit` (std::micro, std::milli).
template <class Unit, class F>
double median_time(int rounds, F&& f) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    times.push_back(std::chrono::duration<double, Unit>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace bench
