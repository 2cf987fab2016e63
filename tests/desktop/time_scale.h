// How much slower than a machine that runs the tests natively this run's
// machine is: TARVELLO_TIME_SCALE, which scripts/test leaves at 1 natively and
// measures in the emulator. Every wait with a deadline and every check of how
// soon the desktop answers is multiplied by it; what is checked stays the same.
#pragma once

#include <cstdlib>

namespace test {

inline double TimeScale() {
  static const double scale = [] {
    const char* text = std::getenv("TARVELLO_TIME_SCALE");
    const double value = text ? std::strtod(text, nullptr) : 1.0;
    return value >= 1.0 && value <= 1000.0 ? value : 1.0;
  }();
  return scale;
}

// A time in milliseconds (or seconds) on this run's machine.
template <typename Number>
Number Scaled(Number time) {
  return static_cast<Number>(time * TimeScale());
}

}  // namespace test
