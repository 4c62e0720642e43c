#pragma once

namespace varod {

// Keyboard interrupt, termination request and hang-up end the run with
// status 1 ("Interrupt", "Killed", "Hangup" on the error stream); a
// floating-point trap and an abort write "Floating Exception" and "IOT Trap"
// and abort. Output files still being written are removed first, so the
// earlier result stays; the parameter log keeps what was written. Interrupts
// and hang-ups ignored at start stay ignored. A file-size limit and a closed
// pipe make writes fail instead of killing the process.
void install_signal_handlers();

}  // namespace varod
