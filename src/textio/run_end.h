#pragma once

namespace varod::textio {

// How a run ends early. Both are thrown after every message has been written;
// the driver closes the units and turns them into the exit status. Nothing
// deep inside a stage ends the process itself, so a test or a fuzzer can run
// a stage in-process and see how it ended.

// A stage stopped on a limit check or rejected an input value, after writing
// its message.
struct stop_run {};

// An input or output operation failed; the fatal report is already on the
// error stream.
struct io_failure {};

}  // namespace varod::textio
