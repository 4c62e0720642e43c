#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace varod {

using cplx = std::complex<double>;

// ---------------------------------------------------------------------------
// Arrays indexed from 1, as the formulas of the model are written.

// Fixed-size vector of a model record: element k is v(k), k = 1..N.
template <class T, int N>
struct array1 {
  std::array<T, N> v{};
  T& operator()(int k) { return v[static_cast<std::size_t>(k - 1)]; }
  const T& operator()(int k) const { return v[static_cast<std::size_t>(k - 1)]; }
  T* data() { return v.data(); }
  const T* data() const { return v.data(); }
  static constexpr int size() { return N; }
};

// Zero-filled heap memory for n elements of a type whose zero is all zero
// bytes (double, complex). It comes from the system as zero pages, so a page
// costs its zeroing only when first touched, by whichever thread touches it,
// and pages a run never uses cost nothing. Throws std::bad_alloc.
template <class T>
class zeroed_storage {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  explicit zeroed_storage(std::size_t n)
      : p_(static_cast<T*>(std::calloc(n > 0 ? n : 1, sizeof(T)))) {
    if (p_ == nullptr) throw std::bad_alloc();
  }
  T* data() { return p_.get(); }
  const T* data() const { return p_.get(); }
  T& operator[](std::size_t i) { return p_.get()[i]; }
  const T& operator[](std::size_t i) const { return p_.get()[i]; }

 private:
  struct release {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T, release> p_;
};

// Heap array of n1 x n2 elements, first index fastest; zero at construction.
template <class T>
class array2 {
 public:
  array2(int n1, int n2) : n1_(n1), n2_(n2), v_(static_cast<std::size_t>(n1) * n2) {}
  T& operator()(int i, int j) { return v_[at(i, j)]; }
  const T& operator()(int i, int j) const { return v_[at(i, j)]; }
  // Element i = 1..n1 of column j is column(j)[i - 1].
  T* column(int j) { return v_.data() + at(1, j); }
  const T* column(int j) const { return v_.data() + at(1, j); }
  int n1() const { return n1_; }
  int n2() const { return n2_; }

 private:
  std::size_t at(int i, int j) const {
    return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * n1_;
  }
  int n1_, n2_;
  zeroed_storage<T> v_;
};

// Heap array of n1 x n2 x n3 elements, first index fastest; zero at construction.
template <class T>
class array3 {
 public:
  array3(int n1, int n2, int n3)
      : n1_(n1), n2_(n2), n3_(n3), v_(static_cast<std::size_t>(n1) * n2 * n3) {}
  T& operator()(int i, int j, int k) { return v_[at(i, j, k)]; }
  const T& operator()(int i, int j, int k) const { return v_[at(i, j, k)]; }
  // Element i = 1..n1 of column (j, k) is column(j, k)[i - 1].
  T* column(int j, int k) { return v_.data() + at(1, j, k); }
  const T* column(int j, int k) const { return v_.data() + at(1, j, k); }
  int n1() const { return n1_; }
  int n2() const { return n2_; }
  int n3() const { return n3_; }

 private:
  std::size_t at(int i, int j, int k) const {
    return static_cast<std::size_t>(i - 1) +
           n1_ * (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(k - 1) * n2_);
  }
  int n1_, n2_, n3_;
  zeroed_storage<T> v_;
};

}  // namespace varod
