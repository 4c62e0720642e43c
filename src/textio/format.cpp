#include "textio/format.h"

namespace varod::textio {

format::format(std::string_view text) : text_(text) {}

}  // namespace varod::textio
