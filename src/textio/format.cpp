/*
 * Parses a Fortran-style format text into a flat list of ops, in which each group is a group_open
 * and group_close pair pointing at each other through partner. The constructor also records the
 * reversion point, the last top-level group, and whether any data descriptor exists overall or
 * from that point on. formatted_writer walks the ops over a span of items, formats I, F and E
 * fields through edit_i, edit_f and edit_e on top of round_fixed and round_significant, and hands
 * each finished record to a record_sink. When the ops run out while items remain, it ends the
 * record and resumes at the reversion point; first_overflow replays the same walk into a
 * discarding sink to find the first field written as asterisks.
 */
#include "textio/format.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "textio/decimal.h"
#include "textio/edit.h"
#include "textio/transfer_error.h"

namespace varod::textio {

// ---------------------------------------------------------------------------
// Parsing

namespace {

// Widths, decimals and repeat counts are program constants; these bounds keep
// every field inside the digit buffers.
constexpr int max_width = 255;
constexpr int max_repeat = 100000;

// A recursive descent over the text with cursor i_. It appends ops to the caller's vector in text
// order and throws invalid_argument naming the 1-based column.
class format_parser {
 public:
  format_parser(std::string_view text, std::vector<format::op>& ops) : s_(text), ops_(ops) {}

  void parse() {
    blanks();
    expect('(');
    list(0);
    blanks();
    if (i_ != s_.size()) fail("text after the closing parenthesis");
  }

 private:
  using kind = format::op_kind;

  [[noreturn]] void fail(const std::string& why) const {
    throw std::invalid_argument("format " + std::string(s_) + ": " + why + " at column " +
                                std::to_string(i_ + 1));
  }
  void blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  void expect(char c) {
    if (peek() != c) fail(std::string("expected '") + c + "'");
    ++i_;
  }
  bool digit() const { return peek() >= '0' && peek() <= '9'; }
  // v is checked after each digit, so it never exceeds hi*10+9 and the long cannot overflow.
  // Leading zeros are accepted ("007" is 7), and lo = 1 rejects a zero width.
  int number(int lo, int hi) {
    if (!digit()) fail("expected a number");
    long v = 0;
    while (digit()) {
      v = v * 10 + (s_[i_++] - '0');
      if (v > hi) fail("number too large");
    }
    if (v < lo) fail("number too small");
    return static_cast<int>(v);
  }
  void push(kind k, int w = 0, int d = 0, int repeat = 1, std::string text = {}) {
    // partner starts at 0 and is set only on the two ops of a group.
    format::op o{k, w, d, repeat, 0, std::move(text)};
    ops_.push_back(std::move(o));
  }

  // Items separated by commas; a slash needs no comma on either side.
  void list(int depth) {
    // These flags make "(I3 I4)" fail with "',' expected", "(,I3)" with "unexpected ','" and
    // "(I3,)" at the ')', while "(I3/I4)" is accepted.
    bool need_comma = false;  // an item was just parsed
    bool comma_ok = false;    // after an item or a slash
    bool after_comma = false;
    for (;;) {
      blanks();
      const char c = peek();
      if (c == ')') {
        if (after_comma) fail("item expected after ','");
        ++i_;
        return;
      }
      if (c == '\0') fail("missing ')'");
      if (c == ',') {
        if (!comma_ok) fail("unexpected ','");
        ++i_;
        need_comma = comma_ok = false;
        after_comma = true;
        continue;
      }
      if (c == '/') {
        ++i_;
        push(kind::slash);
        need_comma = after_comma = false;
        comma_ok = true;
        continue;
      }
      if (need_comma) fail("',' expected");
      after_comma = false;
      // Only a counted slash such as "2/" returns false, so the next item may follow it without a
      // comma.
      need_comma = item(depth);
      comma_ok = true;
    }
  }

  // One item; returns whether a comma (or ')' or '/') must follow it.
  bool item(int depth) {
    const char q = peek();
    if (q == '"' || q == '\'') {
      literal(q);
      return true;
    }
    int r = 1;
    const bool counted = digit();
    // For X the count is the skip width: "5X" pushes skip with w = 5 and repeat 1, and a bare X
    // skips one column.
    if (counted) r = number(1, max_repeat);
    blanks();
    const char c = static_cast<char>(peek() & ~0x20);  // upper case for letters
    if (peek() == '(') {
      ++i_;
      // The open index is taken before the push. The group_open then gets the index its
      // group_close will have, and the close points back, letting the writer jump to open+1.
      const std::size_t open = ops_.size();
      push(kind::group_open, 0, 0, r);
      list(depth + 1);
      ops_[open].partner = static_cast<int>(ops_.size());
      push(kind::group_close);
      ops_.back().partner = static_cast<int>(open);
      return true;
    }
    if (peek() == '/') {
      ++i_;
      push(kind::slash, 0, 0, r);
      return false;
    }
    // Steps past the descriptor letter. The default case steps back so the error column points at
    // that letter.
    ++i_;
    switch (c) {
      case 'X':
        push(kind::skip, r);
        return true;
      case 'I':
        push(kind::i, number(1, max_width), 0, r);
        return true;
      case 'F':
      case 'E': {
        const int w = number(1, max_width);
        expect('.');
        // E needs at least one decimal, which round_significant requires, while F allows none.
        // Both are bounded by max_decimals, so the digit buffers hold every field.
        const int d = number(c == 'E' ? 1 : 0, max_decimals);
        push(c == 'E' ? kind::e : kind::f, w, d, r);
        return true;
      }
      case 'A':
        // An A without a width gets w = 0.
        push(kind::a, digit() ? number(1, max_width) : 0, 0, r);
        return true;
      default:
        --i_;
        fail("unknown edit descriptor");
    }
  }

  // A doubled quote stands for one, so 'it''s' gives it's.
  void literal(char q) {
    ++i_;
    std::string text;
    for (;;) {
      if (i_ >= s_.size()) fail("unterminated text");
      if (s_[i_] == q) {
        if (i_ + 1 < s_.size() && s_[i_ + 1] == q) {
          text += q;
          i_ += 2;
          continue;
        }
        ++i_;
        break;
      }
      text += s_[i_++];
    }
    push(kind::literal, 0, 0, 1, std::move(text));
  }

  std::string_view s_;
  std::vector<format::op>& ops_;
  std::size_t i_ = 0;
};

// A is not a data kind, so a format with only A descriptors counts as having no data.
bool is_data(format::op_kind k) {
  return k == format::op_kind::i || k == format::op_kind::f || k == format::op_kind::e;
}

}  // namespace

format::format(std::string_view text) : text_(text) {
  format_parser(text, ops_).parse();
  // Reversion point: the last group opened at the top level.
  for (std::size_t i = 0; i < ops_.size(); ++i) {
    if (ops_[i].kind == op_kind::group_open) {
      reversion_ = i;
      i = static_cast<std::size_t>(ops_[i].partner);
    }
  }
  // The writer uses these flags to fail instead of looping. A reversion part without data
  // descriptors would never consume an item.
  for (std::size_t i = 0; i < ops_.size(); ++i) {
    if (is_data(ops_[i].kind)) {
      has_data_ = true;
      if (i >= reversion_) reversion_has_data_ = true;
    }
  }
}

// ---------------------------------------------------------------------------
// Edit descriptors

namespace {

// Returns false so callers can write "return stars(out, w)".
bool stars(std::string& out, int w) {
  out.append(static_cast<std::size_t>(w), '*');
  return false;
}

// Right-justifies len characters of text in a field of w columns.
void put_field(std::string& out, const char* text, int len, int w) {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(w), ' ');
  std::memcpy(out.data() + at + (w - len), text, static_cast<std::size_t>(len));
}

}  // namespace

bool edit_i(std::string& out, int v, int w) {
  char buf[12];
  char* p = buf + sizeof buf;
  // Unsigned negation gives the magnitude even for INT_MIN (2147483648), which int negation would
  // overflow. buf holds its 10 digits and the sign.
  std::uint32_t m = v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
  do {
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  if (v < 0) *--p = '-';
  const int len = static_cast<int>(buf + sizeof buf - p);
  if (len > w) return stars(out, w);
  put_field(out, p, len, w);
  return true;
}

bool edit_f(std::string& out, double v, int w, int d) {
  if (!std::isfinite(v)) return stars(out, w);
  char dig[digits_capacity];
  const int ni = round_fixed(v, d, dig);
  bool zero = ni == 0;
  for (int k = 0; zero && k < d; ++k) zero = dig[k] == '0';
  // A negative value that rounds to zero is written without its sign.
  const bool neg = std::signbit(v) && !zero;
  bool lead_zero = ni == 0;
  // For example, 0.25 as F4.2: ni = 0, digits "25", and len = 0+1+1+2 = 4 gives "0.25". F3.2 drops
  // the 0 to ".25", and F2.2 gives "**".
  int len = neg + (ni > 0 ? ni : 1) + 1 + d;
  if (len == w + 1 && lead_zero) {
    lead_zero = false;
    --len;
  }
  if (len > w) return stars(out, w);
  char text[digits_capacity + 4];
  char* p = text;
  if (neg) *p++ = '-';
  if (lead_zero) *p++ = '0';
  std::memcpy(p, dig, static_cast<std::size_t>(ni));
  p += ni;
  *p++ = '.';
  std::memcpy(p, dig + ni, static_cast<std::size_t>(d));
  put_field(out, text, len, w);
  return true;
}

bool edit_e(std::string& out, double v, int w, int d) {
  if (!std::isfinite(v)) return stars(out, w);
  char text[max_decimals + 16];
  char* p = text;
  int e = 0;
  bool neg = false;
  // The final 4 also covers "+xxx" in the three-digit form, since the letter is dropped there.
  int len = 2 + d + 4;  // 0.ddddE+xx
  if (v != 0) {
    neg = std::signbit(v);
    len += neg;
  }
  bool lead_zero = true;
  // For example, -123.456 as E9.3 needs 10 columns, so it becomes "-.123E+03" in 9.
  if (len > w) {  // the 0 goes first when the field is narrow
    lead_zero = false;
    --len;
  }
  if (len > w) return stars(out, w);
  if (neg) *p++ = '-';
  if (lead_zero) *p++ = '0';
  *p++ = '.';
  if (v == 0) {
    std::memset(p, '0', static_cast<std::size_t>(d));  // exponent +00; -0 as 0
  } else {
    // round_significant gives x for d1.d2... * 10^x, and the 0.d1d2 form needs x+1. For example,
    // 123.456 with d = 5 gives "12346", x = 2, written 0.12346E+03.
    e = round_significant(v, d, p) + 1;  // 0.d1d2... * 10^e
  }
  p += d;
  const int ae = e < 0 ? -e : e;
  // For example, 1e-101 has e = -100 and is written 0.10000-100. ae never passes 324, so ae/100 is
  // a single digit.
  if (ae <= 99) *p++ = 'E';  // otherwise sign and three digits, no letter
  *p++ = e < 0 ? '-' : '+';
  if (ae > 99) *p++ = static_cast<char>('0' + ae / 100);
  *p++ = static_cast<char>('0' + ae / 10 % 10);
  *p++ = static_cast<char>('0' + ae % 10);
  put_field(out, text, len, w);
  return true;
}

// ---------------------------------------------------------------------------
// Formatted write

namespace {

// Runs one formatted write. item_ and part_ track the next item, count_ numbers fields for
// messages, gap_ holds pending X columns, and overflow keeps the first asterisk field.
class formatted_writer {
 public:
  formatted_writer(const format& fmt, std::span<const fmt_item> items, std::string& rec,
                   record_sink& sink)
      : fmt_(fmt), items_(items), rec_(rec), sink_(sink) {}

  void run() {
    const auto& ops = fmt_.ops();
    rec_.clear();
    if (!items_.empty() && !fmt_.has_data()) {
      fail("no data edit descriptor for item 1");
    }
    // Repetitions left, per group_open; on the stack for the usual formats.
    int small[32];
    std::vector<int> big;
    int* left = small;
    if (ops.size() > std::size(small)) {
      big.resize(ops.size());
      left = big.data();
    }
    std::size_t i = 0;
    for (;;) {
      // Out of ops with items left: the record ends and the walk restarts at the reversion group,
      // which resets its repeat counter.
      if (i == ops.size()) {
        if (!more()) return end_record();
        if (!fmt_.reversion_has_data()) fail("no data edit descriptor for item " + number());
        end_record();
        i = fmt_.reversion();
        continue;
      }
      const format::op& o = ops[i];
      switch (o.kind) {
        case format::op_kind::literal:
          pad();
          rec_ += o.text;
          break;
        case format::op_kind::skip:
          // The gap is written only by pad before the next literal or data field, so X at the end
          // of a record adds no blanks.
          gap_ += o.w * o.repeat;
          break;
        case format::op_kind::slash:
          for (int k = 0; k < o.repeat; ++k) end_record();
          break;
        case format::op_kind::group_open:
          // The counter is reset on every entry, so a nested group repeats fully on each outer
          // pass. For 2(I4) the close takes 2 to 1 and jumps back, then takes 1 to 0 and falls
          // through.
          left[i] = o.repeat;
          break;
        case format::op_kind::group_close:
          if (--left[static_cast<std::size_t>(o.partner)] > 0) {
            i = static_cast<std::size_t>(o.partner) + 1;
            continue;
          }
          break;
        case format::op_kind::a:
          fail("A edit descriptor in output");
        case format::op_kind::i:
        case format::op_kind::f:
        case format::op_kind::e:
          for (int k = 0; k < o.repeat; ++k) {
            // Stops at the first data descriptor with no item. For "(I3,' x',I3)" with one item,
            // the record is "  1 x".
            if (!more()) return end_record();
            data(o);
          }
          break;
      }
      ++i;
    }
  }

 private:
  bool more() const { return item_ < items_.size(); }
  std::string number() const { return std::to_string(count_ + 1); }

  [[noreturn]] void fail(const std::string& why) const { throw transfer_error{"fmt", why}; }

  void pad() {
    if (gap_ > 0) rec_.append(static_cast<std::size_t>(gap_), ' ');
    gap_ = 0;
  }
  void end_record() {
    gap_ = 0;  // positions skipped at the end of a record write nothing
    sink_.end_record(rec_);
    rec_.clear();
  }

  // A complex item takes two data fields, real then imaginary, with part_ switching between them.
  // count_ counts fields, so message numbers count each part.
  void data(const format::op& o) {
    const fmt_item& it = items_[item_];
    pad();
    if (o.kind == format::op_kind::i) {
      if (it.k != fmt_item::kind::integer) {
        fail("expected INTEGER for item " + number() + " in formatted transfer, got REAL");
      }
      // note_overflow runs before item_ advances, so it records this item's 0-based index.
      if (!edit_i(rec_, it.i, o.w)) note_overflow(o);
      ++item_;
    } else {
      if (it.k == fmt_item::kind::integer) {
        fail("expected REAL for item " + number() + " in formatted transfer, got INTEGER");
      }
      double v = it.re;
      if (it.k == fmt_item::kind::complex && part_ == 1) v = it.im;
      const bool fits =
          o.kind == format::op_kind::f ? edit_f(rec_, v, o.w, o.d) : edit_e(rec_, v, o.w, o.d);
      if (!fits) note_overflow(o);
      if (it.k == fmt_item::kind::complex && part_ == 0) {
        part_ = 1;
      } else {
        part_ = 0;
        ++item_;
      }
    }
    ++count_;
  }

  void note_overflow(const format::op& o) {
    // Only the first overflow is kept.
    if (overflow.item >= 0) return;
    overflow.item = static_cast<int>(item_);
    // Built from characters: GCC 12 warns falsely (-Wrestrict) on string
    // assignments from literals here at -O2.
    const char letter = o.kind == format::op_kind::i   ? 'I'
                        : o.kind == format::op_kind::f ? 'F'
                                                       : 'E';
    std::string d(1, letter);
    d += std::to_string(o.w);
    if (o.kind != format::op_kind::i) {
      d += '.';
      d += std::to_string(o.d);
    }
    overflow.descriptor = std::move(d);
  }

 public:
  // Read by first_overflow after run.
  field_overflow overflow;

 private:
  const format& fmt_;
  std::span<const fmt_item> items_;
  std::string& rec_;
  record_sink& sink_;
  std::size_t item_ = 0;  // next item
  int part_ = 0;          // 1: the imaginary part of a complex item is next
  long count_ = 0;        // data items written, for messages
  int gap_ = 0;           // pending nX positions
};

}  // namespace

void write_records(const format& fmt, std::span<const fmt_item> items, std::string& rec,
                   record_sink& sink) {
  formatted_writer(fmt, items, rec, sink).run();
}

// Performs the full write, so it throws the same transfer_errors as write_records. Records are
// discarded, and only the overflow report is returned.
field_overflow first_overflow(const format& fmt, std::span<const fmt_item> items) {
  struct discard final : record_sink {
    void end_record(std::string_view) override {}
  } sink;
  std::string rec;
  formatted_writer w(fmt, items, rec, sink);
  w.run();
  return w.overflow;
}

}  // namespace varod::textio
