#include "output/result_file.h"

namespace varod {

void otdat(model&, textio::units&, int, int, array2<cplx>&, array2<cplx>&, array2<cplx>&) {}

}  // namespace varod
