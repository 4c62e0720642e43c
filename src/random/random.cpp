/*
 * Park–Miller uniform draws on a masked state, Box–Muller normal draws built on them, and a check
 * for seeds that lock the generator at zero.
 */
#include "random/random.h"

#include <cmath>

namespace varod {

namespace {
constexpr int mask = 123459876;
constexpr int ia = 16807;
constexpr int im = 2147483647;
// Schrage's factors: iq = im / ia and ir = im % ia, which let ia·idum mod im be formed within 32
// bits.
constexpr int iq = 127773;
constexpr int ir = 2836;
constexpr double am = 4.656612875245797e-10;  // nearest double to 1/im
}  // namespace

double ran0(int& idum) {
  idum ^= mask;
  const int k = idum / iq;
  idum = ia * (idum - k * iq) - ir * k;  // both terms share a sign: no overflow
  if (idum < 0) idum += im;
  const double result = am * idum;
  idum ^= mask;
  return result;
}

double gasdev(int& idum, gasdev_spare& spare) {
  if (spare.iset == 0) {
    double v1, v2, rsq;
    do {
      v1 = 2.0 * ran0(idum) - 1.0;
      v2 = 2.0 * ran0(idum) - 1.0;
      rsq = v1 * v1 + v2 * v2;
    } while (rsq >= 1.0 || rsq == 0.0);
    const double fac = std::sqrt(-2.0 * std::log(rsq) / rsq);
    spare.gset = v1 * fac;
    spare.iset = 1;
    return v2 * fac;
  }
  spare.iset = 0;
  return spare.gset;
}

bool degenerate_seed(int idum) {
  const int masked = idum ^ mask;
  return masked == 0 || masked == im || masked == -im;
}

}  // namespace varod
