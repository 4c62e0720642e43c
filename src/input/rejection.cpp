#include "input/rejection.h"

namespace varod {

[[noreturn]] void reject(textio::units& io, std::initializer_list<message_line> lines) {
  for (int unit : {6, 10}) {
    io.write_list(unit, {"from Indat:"});
    for (const auto& line : lines) io.write_list(unit, std::span<const textio::list_item>(line));
  }
  throw textio::stop_run{};
}

}  // namespace varod
