#pragma once

// Formats made of edit descriptors, parsed once and used for many records:
//   "text" or 'text'  literal (a doubled quote stands for the quote itself)
//   nX                n positions to the right
//   /                 end the record, begin a new one
//   Iw, Fw.d, Ew.d    integer, fixed-point and exponent-form data descriptors
//   Aw                text of w characters (input only)
//   r before a descriptor or a parenthesised group repeats it r times.
// Example: (F8.4,300(",",E17.5)).

#include <complex>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varod::textio {

class format {
 public:
  // Throws std::invalid_argument for a malformed format (a programming error).
  explicit format(std::string_view text);
  const std::string& text() const { return text_; }

  // The parsed form, for the writer.
  enum class op_kind { literal, skip, slash, i, f, e, a, group_open, group_close };
  struct op {
    op_kind kind;
    int w = 0;         // width, or n of nX
    int d = 0;         // decimals / significant digits
    int repeat = 1;    // of a group (on group_open) or of a descriptor
    int partner = 0;   // index of the matching group_close / group_open
    std::string text;  // literal
  };
  const std::vector<op>& ops() const { return ops_; }
  // Where processing resumes when items remain at the final parenthesis:
  // the last group opened directly inside the outer parentheses, or 0.
  std::size_t reversion() const { return reversion_; }
  // Whether the ops from reversion() on hold an I, F or E descriptor.
  bool reversion_has_data() const { return reversion_has_data_; }
  bool has_data() const { return has_data_; }

 private:
  std::string text_;
  std::vector<op> ops_;
  std::size_t reversion_ = 0;
  bool reversion_has_data_ = false;
  bool has_data_ = false;
};

// One item of a formatted write: an integer, a double, or a complex value,
// which supplies two consecutive data items, real part first.
struct fmt_item {
  enum class kind : unsigned char { integer, real, complex };
  fmt_item(int v) : k(kind::integer), i(v) {}
  fmt_item(double v) : k(kind::real), re(v) {}
  fmt_item(std::complex<double> v) : k(kind::complex), re(v.real()), im(v.imag()) {}
  kind k;
  int i = 0;
  double re = 0, im = 0;
};

}  // namespace varod::textio
