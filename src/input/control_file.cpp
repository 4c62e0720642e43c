#include "input/control_file.h"

namespace varod {

void indat(model&, textio::units&, int, int, int, array3<cplx>&, array3<double>&) {}

}  // namespace varod
