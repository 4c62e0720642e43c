// Placeholder: the text-record layer is being written.
#include "textio/units.h"

#include <iostream>

namespace varod::textio {

struct units::impl {
  std::istream& keyboard;
  std::ostream& console;
  std::ostream& error;
};

units::units(std::istream& keyboard, std::ostream& console, std::ostream& error)
    : p_(new impl{keyboard, console, error}) {}
units::~units() = default;
void units::open(int, std::string_view, open_status) {}
void units::close(int) {}
void units::close_all() {}
void units::abandon_all() noexcept {}
void units::read_list(int, std::initializer_list<read_item>) {}
void units::read_list(int, std::span<const read_item>) {}
void units::skip_record(int) {}
std::string units::read_text(int, std::string_view) { return {}; }
long units::record_number(int) const { return 0; }
std::string units::record_text(int) const { return {}; }
void units::write_list(int u, std::initializer_list<list_item> items) {
  write_list(u, std::span<const list_item>(items.begin(), items.size()));
}
void units::write_list(int, std::span<const list_item> items) {
  for (const auto& it : items) p_->console << ' ' << it.t;
  p_->console << '\n';
}
void units::write_formatted(int, const format&, std::initializer_list<fmt_item>) {}
void units::write_formatted(int, const format&, std::span<const fmt_item>) {}
void unlink_temporaries() noexcept {}

}  // namespace varod::textio
