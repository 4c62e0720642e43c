#pragma once

namespace varod {

// A keyboard interrupt, a termination request, a hang-up and the other
// signals that end a process by default (quit, user signals, timers, CPU
// limit) end the run with status 1 and a line on the error stream
// ("Interrupt", "Killed", "Hangup", ...). They are taken by one thread of
// their own, which first removes the output files under construction, so
// the files of the earlier run stay; the parameter log keeps what was
// written. Once the run's files have been committed a stop is let go and the
// run ends normally. Signals ignored at start (nohup) stay ignored, but for
// the termination request. A floating-point trap and an abort write
// "Floating Exception" and "IOT Trap" and abort. A file-size limit and a
// closed pipe make writes fail instead of killing the process.
// Call before any other thread is started.
void install_signal_handlers();

}  // namespace varod
