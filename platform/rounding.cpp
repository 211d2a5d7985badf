#include "platform/rounding.h"

#include <climits>
#include <cmath>

int IERoundEven(double v) {
  if (!(v == v)) return 0;
  if (v >= INT_MAX) return INT_MAX;
  if (v <= INT_MIN) return INT_MIN;
  return static_cast<int>(std::nearbyint(v));  // the default rounding mode is to nearest, ties even
}

int IETrunc(double v) {
  if (!(v == v)) return 0;
  if (v >= INT_MAX) return INT_MAX;
  if (v <= INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}
