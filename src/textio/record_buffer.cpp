/*
 * Formats records into text_ through a sink that appends each finished record followed by a line
 * feed. A stored failure makes every later write return without appending anything, and last_ and
 * last_list_ record the kind of the latest write for last_format.
 */
#include "textio/record_buffer.h"

#include "textio/edit.h"
#include "textio/list_write.h"
#include "textio/record_sink.h"

namespace varod::textio {

namespace {

class text_sink final : public record_sink {
 public:
  explicit text_sink(std::string& text) : text_(text) {}
  void end_record(std::string_view rec) override {
    text_.append(rec);
    text_ += '\n';
  }

 private:
  std::string& text_;
};

}  // namespace

void record_buffer::write_formatted(const format& fmt, std::span<const fmt_item> items) {
  if (failure_) return;
  last_ = &fmt;
  last_list_ = false;
  text_sink sink(text_);
  try {
    write_records(fmt, items, rec_, sink);
  } catch (const transfer_error& e) {
    failure_ = e;
    // The format's text is copied, so the report does not depend on fmt once later writes have
    // moved last_ on.
    failure_format_ = fmt.text();
  }
}

void record_buffer::write_formatted(const format& fmt, std::initializer_list<fmt_item> items) {
  write_formatted(fmt, std::span<const fmt_item>(items.begin(), items.size()));
}

void record_buffer::write_list(std::span<const list_item> items) {
  if (failure_) return;
  // A list write has no format, so last_format returns empty text after it.
  last_ = nullptr;
  last_list_ = true;
  text_sink sink(text_);
  write_list_records(items, rec_, sink);
}

void record_buffer::write_list(std::initializer_list<list_item> items) {
  write_list(std::span<const list_item>(items.begin(), items.size()));
}

void record_buffer::clear() {
  text_.clear();
  last_ = nullptr;
  last_list_ = false;
  failure_.reset();
  failure_format_.clear();
}

std::string_view record_buffer::last_format() const {
  // After a failure, the format that met it is reported, not the one of the latest write.
  if (failure_) return failure_format_;
  return last_ != nullptr ? std::string_view(last_->text()) : std::string_view();
}

}  // namespace varod::textio
