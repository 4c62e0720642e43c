#pragma once

namespace varod::motion {

// How the imaginary parts of a result file were written.
// unchanged: the spectrum G(w) = integral of g(t) exp(+iwt) dt, the convention
//   in which a delay tau multiplies it by exp(+iw tau);
// changed: its complex conjugate, the spectrum of the usual exp(-iwt) forward
//   transform.
enum class sign_convention { unchanged, changed };

}  // namespace varod::motion
