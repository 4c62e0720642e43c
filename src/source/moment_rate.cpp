#include "source/moment_rate.h"

namespace varod {

void boore(model&, textio::units&, int, int, array3<cplx>&, array3<double>&) {}

}  // namespace varod
