#include "green/synthesis.h"

namespace varod {

void hkqvw(model&, textio::units&, int, int, int, const array3<cplx>&, array2<cplx>&,
           array2<cplx>&, array2<cplx>&) {}

}  // namespace varod
