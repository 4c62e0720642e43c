#include "output/result_file.h"

#include <cmath>

#include "model/channels.h"
#include "model/constants.h"
#include "textio/format.h"

namespace varod {

void otdat(model& m, textio::units& io, array2<cplx>& gx, array2<cplx>& gy, array2<cplx>& gz) {
  static const textio::format head1("(1X,F10.6,2I10)");
  static const textio::format head2("(1X,I10,/,/,/)");
  static const textio::format data("(1X,6E12.5)");

  const freq_record& fr = m.freq;
  const int nob = m.obs.nob;

  // Capacity of the per-point arrays; the result file is left alone.
  const int nc = nc_obs;
  if (nob > nc) {
    io.write_list(log_unit, {"FROM OTDAT:NOB>NC", nob, nc});
    throw textio::stop_run{};
  }

  // Sign convention: isign 1 turns the spectra into their complex conjugates.
  // A zero imaginary part stays +0, so the file never shows a signed zero.
  if (m.sign.isign == 1) {
    auto conjugate = [](cplx& c) { c = cplx(c.real(), c.imag() == 0 ? 0.0 : -c.imag()); };
    for (int iob = 1; iob <= nob; ++iob)
      for (int k = fr.io1; k <= fr.nom; ++k) {
        conjugate(gx(k, iob));
        conjugate(gy(k, iob));
        conjugate(gz(k, iob));
      }
  }

  // A sum that overflowed would be written as asterisks in a file that
  // looks complete: refuse it, and keep the earlier result file.
  for (int iob = 1; iob <= nob; ++iob)
    for (int k = fr.io1; k <= fr.nom; ++k)
      for (const cplx& c : {gx(k, iob), gy(k, iob), gz(k, iob)}) {
        if (std::isfinite(c.real()) && std::isfinite(c.imag())) continue;
        for (int unit : {textio::console_unit, log_unit}) {
          io.write_list(unit, {"from Otdat: the spectrum of observation point", iob, " at",
                               k * fr.dom / (2 * pi), " Hz"});
          io.write_list(unit, {" is not a finite number: no result file is written !!!!!!"});
        }
        throw textio::stop_run{};
      }

  io.open(result_unit, result_file, textio::open_status::unknown);
  io.write_formatted(result_unit, head1, {fr.dom, fr.io1, fr.nom});
  io.write_formatted(result_unit, head2, {nob});
  for (int iob = 1; iob <= nob; ++iob)
    for (int k = fr.io1; k <= fr.nom; ++k)
      io.write_formatted(result_unit, data, {gx(k, iob), gy(k, iob), gz(k, iob)});
  io.close(result_unit);
}

}  // namespace varod
