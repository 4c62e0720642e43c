#pragma once

// A failed transfer inside the layer, before it becomes the fatal report:
// the report's first line is "<context>: <reason>".

#include <string>

namespace varod::textio {

struct transfer_error {
  std::string context;
  std::string reason;
  bool on_record = false;  // raised by the text of the current input record
};

}  // namespace varod::textio
