#pragma once

// Where the writers put finished records: the unit's file or stream.

#include <string_view>

namespace varod::textio {

class record_sink {
 public:
  virtual ~record_sink() = default;
  // One complete record, without its line end.
  virtual void end_record(std::string_view rec) = 0;
};

}  // namespace varod::textio
