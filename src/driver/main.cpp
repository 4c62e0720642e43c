// varod2009: broad-band strong ground motion from a finite fault, by the
// stochastic source of Boore and the Green function of an attenuating full
// space. One run per process; the control file's name is asked at the prompt.

#include <iostream>
#include <memory>

#include "driver/run.h"
#include "driver/signals.h"

int main() {
  varod::install_signal_handlers();
  auto m = std::make_unique<varod::model>();
  auto a = std::make_unique<varod::large_arrays>();
  varod::textio::units io(std::cin, std::cout, std::cerr);
#ifdef VAROD_REFERENCE_SYNTHESIS
  // varod2009-reference: the same program with the step-by-step synthesis.
  return varod::run(*m, *a, io, varod::synthesis_path::reference);
#else
  return varod::run(*m, *a, io);
#endif
}
