#pragma once

#include <string_view>

namespace varod::kvelplot {

// A record without its surrounding blanks and tabs and a carriage return
// left by a CRLF line end.
inline std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace varod::kvelplot
