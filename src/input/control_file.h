#pragma once

#include <functional>

#include "model/model.h"
#include "textio/units.h"

namespace varod {

// The stage that makes the moment rates, handed to the input stage by the
// driver. It reads its own option record from the open control file (unit 7)
// and fills frate and rate.
using source_stage = std::function<void(model&, textio::units&, array3<cplx>&, array3<double>&)>;

// Where in the control file the input stage found what later checks name.
struct control_records {
  array1<long, nc_obs> point;  // record of observation point n
};

// The input stage: asks for the control file's name, reads the file from
// start to end, echoes it to the console and the parameter log, builds the
// fault model and the spectral set-up, and in the middle hands the open file
// to the stochastic source, which fills frate and rate. Writes F-func.csv
// unless diagnostics is false.
// A limit check or a rejected value writes its message and throws
// textio::stop_run; a failed read or write throws textio::io_failure.
control_records indat(model& m, textio::units& io, array3<cplx>& frate, array3<double>& rate,
                      const source_stage& stochastic_source, bool diagnostics = true);

}  // namespace varod
