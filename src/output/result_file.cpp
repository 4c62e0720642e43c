#include "output/result_file.h"

#include <cmath>
#include <vector>

#include "model/channels.h"
#include "model/constants.h"
#include "parallel/parallel_rows.h"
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
  // A sum that overflowed would be written as asterisks in a file that
  // looks complete: refuse it, and keep the earlier result file. The points
  // on the threads, each noting its first frequency that is not finite.
  std::vector<int> not_finite(static_cast<std::size_t>(nob > 0 ? nob : 0), 0);
  parallel_for(1, nob, [&](int iob, int) {
    auto conjugate = [](cplx& c) { c = cplx(c.real(), c.imag() == 0 ? 0.0 : -c.imag()); };
    if (m.sign.isign == 1) {
      for (int k = fr.io1; k <= fr.nom; ++k) {
        conjugate(gx(k, iob));
        conjugate(gy(k, iob));
        conjugate(gz(k, iob));
      }
    }
    for (int k = fr.io1; k <= fr.nom; ++k)
      for (const cplx& c : {gx(k, iob), gy(k, iob), gz(k, iob)}) {
        if (std::isfinite(c.real()) && std::isfinite(c.imag())) continue;
        not_finite[static_cast<std::size_t>(iob - 1)] = k;
        return;
      }
  });
  for (int iob = 1; iob <= nob; ++iob) {
    const int k = not_finite[static_cast<std::size_t>(iob - 1)];
    if (k == 0) continue;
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
  // One record per point and frequency, the frequencies of a point together.
  const int nk = fr.nom >= fr.io1 ? fr.nom - fr.io1 + 1 : 0;
  write_rows_in_parallel(io, result_unit, 0, nob * nk - 1, 2048,
                         [&](int r0, int r1, textio::record_buffer& records) {
                           for (int r = r0; r <= r1; ++r) {
                             const int iob = 1 + r / nk, k = fr.io1 + r % nk;
                             records.write_formatted(data, {gx(k, iob), gy(k, iob), gz(k, iob)});
                           }
                         });
  io.close(result_unit);
}

}  // namespace varod
