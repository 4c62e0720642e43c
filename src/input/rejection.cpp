/*
 * Builds the refusals of the input stage. reject writes the heading and the lines to the console,
 * then the log, and throws stop_run. write_fitting checks a formatted line before writing it and
 * refuses through reject when an item overflows its field. reject_infinite_wave words one such
 * refusal.
 */
#include "input/rejection.h"

#include <string>

#include "model/channels.h"
#include "textio/edit.h"

namespace varod {

[[noreturn]] void reject(textio::units& io, std::initializer_list<message_line> lines) {
  // The console gets the whole message before the log does.
  for (int unit : {textio::console_unit, log_unit}) {
    io.write_list(unit, {"from Indat:"});
    for (const auto& line : lines) io.write_list(unit, std::span<const textio::list_item>(line));
  }
  throw textio::stop_run{};
}

void write_fitting(textio::units& io, std::initializer_list<int> units, const textio::format& f,
                   std::initializer_list<textio::fmt_item> items, const message_line& from,
                   std::initializer_list<const char*> names) {
  const textio::field_overflow o =
      textio::first_overflow(f, std::span<const textio::fmt_item>(items.begin(), items.size()));
  // A negative index means every value fits; otherwise it indexes items and names alike, so both
  // lists need one entry per item.
  if (o.item >= 0) {
    const textio::fmt_item& it = items.begin()[o.item];
    message_line line = from;
    line.emplace_back(": ");
    line.emplace_back(names.begin()[o.item]);
    line.emplace_back(" =");
    if (it.k == textio::fmt_item::kind::integer) {
      line.emplace_back(it.i);
    } else {
      line.emplace_back(it.re);
    }
    reject(io, {line, {" is too wide for its field", " " + o.descriptor, " in the log !!!!!!"}});
  }
  // Nothing is written unless all items fit, so no line of asterisks reaches any unit.
  for (int unit : units) io.write_formatted(unit, f, items);
}

[[noreturn]] void reject_infinite_wave(textio::units& io, long record, int n, int k, double f,
                                       double r) {
  reject(io, {{"Record", static_cast<int>(record), " (observation point", n,
               "): the waves from sub-fault", k},
              {" are not finite at", f, " Hz, distance", r, " m: check vp, vs, qp, fp,"},
              {" qs, fs (record 8) and the coordinates !!!!!!"}});
}

}  // namespace varod
