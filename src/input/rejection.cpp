#include "input/rejection.h"

#include "model/channels.h"

namespace varod {

[[noreturn]] void reject(textio::units& io, std::initializer_list<message_line> lines) {
  for (int unit : {textio::console_unit, log_unit}) {
    io.write_list(unit, {"from Indat:"});
    for (const auto& line : lines) io.write_list(unit, std::span<const textio::list_item>(line));
  }
  throw textio::stop_run{};
}

[[noreturn]] void reject_infinite_wave(textio::units& io, long record, int n, int k, double f,
                                       double r) {
  reject(io, {{"Record", static_cast<int>(record), " (observation point", n,
               "): the waves from sub-fault", k},
              {" are not finite at", f, " Hz, distance", r, " m: check vp, vs, qp, fp,"},
              {" qs, fs (record 8) and the coordinates !!!!!!"}});
}

}  // namespace varod
