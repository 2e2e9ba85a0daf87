#pragma once
// The figures the message list benchmark's cases print.
#include <algorithm>
#include <vector>

namespace bench {

// The value at fraction p (0 to 1) of the sorted values; 0 without any.
inline double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5));
  return values[index];
}

}  // namespace bench
