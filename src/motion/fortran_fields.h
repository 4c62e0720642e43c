#pragma once

#include <string_view>

namespace varod::motion {

// A record without its surrounding blanks and tabs and a carriage return
// left by a CRLF line end.
inline std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A real number in Fortran's E, F or D output form within one field: blanks
// around it are allowed; "0.12345-100" (an E field whose exponent needs three
// digits and so has lost its letter) is read as 0.12345E-100. Returns false
// for an empty field, asterisks or anything else.
bool parse_fortran_real(std::string_view field, double& value);

}  // namespace varod::motion
