#pragma once

// Compares two texts written by two implementations of the same program:
// everything between numbers must be identical; numbers must agree to their
// printed digits, except for a last digit that differs by one (a value at a
// rounding boundary, where the order of floating-point operations decides)
// and for values that are rounding noise, both below `noise` times the largest
// magnitude of their column (the n-th number of a line is column n).

#include <set>
#include <string>

namespace varod::support {

struct text_difference {
  bool same = true;
  std::string where;  // first difference: line number, both lines, why
};

text_difference compare_numbers(const std::string& expected, const std::string& actual,
                                double noise = 1e-9, const std::set<int>& skip_lines = {});

}  // namespace varod::support
