#pragma once

// The vector instruction sets that the vectorised kernels are compiled for,
// one body each. Every body runs the same IEEE operations in the same order
// (no fused multiply-add), so the results do not depend on which one runs.

namespace varod {

enum class simd_level { sse2, avx2, avx512 };

const char* simd_level_name(simd_level level);  // "sse2", "avx2", "avx512"
bool simd_available(simd_level level);          // the processor has it

// The level the kernels use: the best the processor has, or the one the
// environment variable VAROD_SIMD names (sse2, avx2, avx512) if the
// processor has it, for checking one against another. Read once.
simd_level chosen_simd_level();

}  // namespace varod
