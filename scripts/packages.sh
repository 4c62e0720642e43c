# The Debian packages of the project, in one place. The README's commands and
# CI source this file and install what is missing (apt-get, as root or with
# sudo).

# Building and running varod2009.
packages_build=(cmake g++ make pkg-config)
# kvelplot: FFTW, PLplot with its PNG driver, libmseed.
packages_kvelplot=(libfftw3-dev libplplot-dev plplot-driver-cairo libmseed-dev)
# varod-study: toml++, and kvelplot's libraries.
packages_study=(libtomlplusplus-dev "${packages_kvelplot[@]}")
# The tests of all three programs; gfortran for one cross-check of the number
# formatting.
packages_test=(libgtest-dev gfortran "${packages_study[@]}")
# CI also: the sanitizer and fuzzing builds (clang, its runtimes and OpenMP with
# the race detector), the style checks, the benchmarks, and a one-node Slurm
# cluster for the study tests.
packages_ci=(clang libclang-rt-14-dev libomp-14-dev clang-format clang-tidy libbenchmark-dev time
             slurm-wlm munge)

# install_missing PACKAGE...: installs those not installed yet. Returns 1 with
# a message when that cannot be done here (no apt-get, neither root nor sudo).
install_missing() {
  local missing=() p
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "Not a Debian system: make sure these are installed: $*" >&2
    return 0
  fi
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  local sudo=""
  if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Missing packages: ${missing[*]}; install them as root: apt-get install ${missing[*]}" >&2
      return 1
    fi
    sudo=sudo
  fi
  echo "Installing the missing packages: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    >/dev/null
}
