#include "driver/run.h"

#include "green/synthesis.h"
#include "input/control_file.h"
#include "output/result_file.h"

namespace varod {

namespace {

void banner(textio::units& io) {
  io.write_list(6, {});
  io.write_list(6, {"\"varod2009\" simulates broad-band ground motions"});
  io.write_list(6, {"   using the Boore source model and the Green function"});
  io.write_list(6, {"   of the direct S-wave"});
  io.write_list(6, {"   Method code first made in 1992, modified in 2009"});
  io.write_list(6, {"   Questions and reports: see the README of the varod2009 project"});
  io.write_list(6, {"   Free to use for research; cite the method when you publish"});
}

}  // namespace

int run(model& m, large_arrays& a, textio::units& io, synthesis_path path) {
  try {
    banner(io);
    indat(m, io, mom, mob, mfl, a.frate, a.rate);
    hkqvw(m, io, mom, mob, mfl, a.frate, a.gx, a.gy, a.gz, path);
    otdat(m, io, mom, mob, a.gx, a.gy, a.gz);
    io.write_list(6, {});
    io.write_list(6, {"Use FFT program \"kvelplot\" to plot waveforms"});
    io.close_all();
    return exit_normal;
  } catch (const textio::stop_run&) {
    io.abandon_all();
    return exit_stopped;
  } catch (const textio::io_failure&) {
    io.abandon_all();
    return exit_io_failure;
  }
}

}  // namespace varod
