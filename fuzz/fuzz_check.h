#pragma once

// A property of the program that a fuzz input broke: the message on the
// error stream, then abort, which the fuzzer records as a crash with the
// input that caused it.

#include <cstdio>
#include <cstdlib>

inline void fuzz_check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}
