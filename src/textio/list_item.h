/*
 * A tagged value for a list-directed write whose constructor sets the kind; text is held only as a
 * string_view, so the caller's characters must outlive the item.
 */
#pragma once

#include <string>
#include <string_view>

namespace varod::textio {

// One item of a list-directed write.
struct list_item {
  enum class kind : unsigned char { integer, real, text };
  list_item(int v) : k(kind::integer), i(v) {}
  list_item(double v) : k(kind::real), d(v) {}
  list_item(std::string_view v) : k(kind::text), t(v) {}
  list_item(const char* v) : k(kind::text), t(v) {}
  list_item(const std::string& v) : k(kind::text), t(v) {}
  kind k;
  int i = 0;
  double d = 0;
  std::string_view t;
};

}  // namespace varod::textio
