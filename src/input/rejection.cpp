#include "input/rejection.h"

#include <cmath>

namespace varod {

[[noreturn]] void reject(textio::units& io, std::initializer_list<message_line> lines) {
  for (int unit : {6, 10}) {
    io.write_list(unit, {"from Indat:"});
    for (const auto& line : lines) io.write_list(unit, std::span<const textio::list_item>(line));
  }
  throw textio::stop_run{};
}

void require_finite(textio::units& io, long rec, const char* name, double value) {
  if (std::isfinite(value)) return;
  reject(io, {{"Record", static_cast<int>(rec), ": ", name, " is not a finite number !!!!!!"}});
}

}  // namespace varod
