#!/usr/bin/env python3
"""Whole-process timings of varod2009 on the largest model and smaller ones.

    bench/run_bench.py [--build DIR] [--runs 5] [--reference-runs 5] [--threads 1,2]
                       [--binaries FAST REFERENCE] [--statistic median|min]

Builds varod2009 and varod2009-reference (Release, in build-bench/ by
default; --binaries takes two programs already built instead), then runs,
each as a whole process in a scratch folder under bench/runs/:

- the largest model (bench/largest.csv: 4096 frequencies x 51 points x 203
  sub-faults) and three smaller ones, each with one of the three counts
  halved (2048 frequencies; 26 points; 15 x 7 = 105 sub-faults), with the
  fast synthesis on each thread count;
- the largest model with --results-only (no diagnostic files), on each
  thread count;
- the largest model with the step-by-step synthesis (varod2009-reference,
  one thread).

Every figure is the median of the runs (--statistic min: the fastest run
of each stage, the better estimate on a machine that other work shares).
The stages are timed from the console lines as they arrive: input up to "Now calculating moment-rates",
the moment rates up to "Two sets of the double derivatives", their files up
to the synthesis, the synthesis over the progress lines, the result file up
to the closing line. The progress lines come in bursts, a block of
frequencies at a time, each once its block is done: the synthesis is the
time from the first burst to the last scaled by n/(n-1) for n bursts, and
it starts one n-th of that before the first burst. A --results-only run has
no source files: its moment rates run up to the synthesis. Peak memory is
the maximum resident set size from /usr/bin/time -v. Prints Markdown
tables.
"""

import argparse
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BENCH = ROOT / "bench"
sys.path.insert(0, str(BENCH))
import make_model  # noqa: E402

# name: (nt, nl, nw, points); the counts are nt/2 frequencies, nl*nw sub-faults.
MODELS = {
    "largest": (8192, 29, 7, 51),
    "half frequencies": (4096, 29, 7, 51),
    "half points": (8192, 29, 7, 26),
    "half sub-faults": (8192, 15, 7, 51),
}


def build(build_dir):
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build_dir), "-DCMAKE_BUILD_TYPE=Release",
                    "-DVAROD_TESTS=OFF", "-DVAROD_KVELPLOT=OFF"], check=True,
                   stdout=subprocess.DEVNULL)
    jobs = str(min(2, os.cpu_count() or 1))
    subprocess.run(["cmake", "--build", str(build_dir), "-j", jobs, "--target", "varod2009",
                    "varod2009-reference"], check=True, stdout=subprocess.DEVNULL)
    d = build_dir / "src" / "driver"
    return d / "varod2009", d / "varod2009-reference"


def one_run(binary, control, threads, work, options=()):
    """Runs binary on control in work; returns stage times (s) and peak RSS (MB)."""
    if work.exists():
        shutil.rmtree(work)
    work.mkdir(parents=True)
    env = dict(os.environ, OMP_NUM_THREADS=str(threads))
    rss_file = work / ".time"
    t0 = time.monotonic()
    p = subprocess.Popen(["/usr/bin/time", "-v", "-o", str(rss_file), str(binary), *options],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=work, env=env,
                         text=True, bufsize=1)
    p.stdin.write(str(control) + "\n")
    p.stdin.close()
    marks = {}
    bursts = []
    for line in p.stdout:
        t = time.monotonic() - t0
        if "Now calculating moment-rates" in line:
            marks["start"] = t
        elif "Two sets of the double derivatives" in line:
            marks["summary"] = t
        elif "Freq (%)" in line:
            marks.setdefault("freq", t)
            # Lines that arrive together (a block of frequencies written in
            # one piece) form one burst.
            if not bursts or t - marks["last_freq"] > 0.002:
                bursts.append(t)
            marks["last_freq"] = t
        elif "Use FFT program" in line:
            marks["end"] = t
    p.wait()
    wall = time.monotonic() - t0
    if p.returncode != 0:
        raise RuntimeError(f"{binary} on {control}: exit status {p.returncode}")
    rss_kb = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)",
                           rss_file.read_text()).group(1))
    # The first burst comes once the first block is done: the time from it
    # to the last burst covers all blocks but one.
    synthesis = (bursts[-1] - bursts[0]) * len(bursts) / max(len(bursts) - 1, 1)
    synthesis_start = bursts[0] - synthesis / len(bursts)
    summary = marks.get("summary", synthesis_start)
    return {
        "input": marks["start"],
        "moment rates": summary - marks["start"],
        "source files": synthesis_start - summary,
        "synthesis": synthesis,
        "result file": marks["end"] - synthesis_start - synthesis,
        "total": wall,
        "rss": rss_kb / 1024,
    }


STATISTIC = statistics.median


def median_run(binary, control, threads, work, runs, options=()):
    results = [one_run(binary, control, threads, work, options) for _ in range(runs)]
    return {k: STATISTIC([r[k] for r in results]) for k in results[0]}


def machine():
    """CPU model, cores, vector extension, memory and compiler, as far as they can be read."""
    model, flags = platform.machine(), ""
    try:
        info = Path("/proc/cpuinfo").read_text()
        model = re.search(r"model name\s*:\s*(.*)", info).group(1).strip()
        flags = re.search(r"flags\s*:\s*(.*)", info).group(1).split()
    except (OSError, AttributeError):
        pass
    vector = "AVX-512" if "avx512f" in flags else "AVX2" if "avx2" in flags else "SSE2"
    memory = ""
    try:
        kb = int(re.search(r"MemTotal:\s*(\d+)", Path("/proc/meminfo").read_text()).group(1))
        memory = f", {kb / 1024 / 1024:.0f} GiB"
    except (OSError, AttributeError):
        pass
    cxx = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout.splitlines()
    return f"{model}, {os.cpu_count()} cores, {vector}{memory}, {cxx[0] if cxx else 'c++'}"


def counts(model):
    nt, nl, nw, points = MODELS[model]
    return nt // 2, points, nl * nw


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=str(ROOT / "build-bench"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--reference-runs", type=int, default=5)
    ap.add_argument("--threads", default="1,2")
    ap.add_argument("--binaries", nargs=2, metavar=("FAST", "REFERENCE"))
    ap.add_argument("--statistic", choices=["median", "min"], default="median")
    a = ap.parse_args()
    global STATISTIC
    STATISTIC = min if a.statistic == "min" else statistics.median
    threads = [int(t) for t in a.threads.split(",")]

    if a.binaries:
        fast, reference = (Path(b).resolve() for b in a.binaries)
    else:
        fast, reference = build(Path(a.build))
    runs_dir = BENCH / "runs"
    runs_dir.mkdir(exist_ok=True)
    controls = {}
    for name, (nt, nl, nw, points) in MODELS.items():
        path = runs_dir / (name.replace(" ", "_") + ".csv")
        path.write_text(make_model.model(nt, nl, nw, points))
        controls[name] = path
    assert controls["largest"].read_text() == (BENCH / "largest.csv").read_text(), \
        "bench/largest.csv is not what make_model.py writes"

    load = os.getloadavg()[0]
    print(f"Machine: {machine()}; load average at start {load:.2f}; {a.statistic} of {a.runs} "
          f"runs ({a.reference_runs} for the reference path).\n")

    res = {}
    for name in MODELS:
        for t in threads:
            res[(name, t)] = median_run(fast, controls[name], t, runs_dir / "work", a.runs)
    lean = {t: median_run(fast, controls["largest"], t, runs_dir / "work", a.runs,
                          ["--results-only"]) for t in threads}
    ref = median_run(reference, controls["largest"], 1, runs_dir / "work", a.reference_runs)

    stages = ["input", "moment rates", "source files", "synthesis", "result file", "total"]
    nom, nob, nf = counts("largest")
    evaluations = nom * nob * nf

    def plural(t):
        return f"{t} thread{'s' if t > 1 else ''}"

    print("Largest model, seconds per stage (wall clock)\n")
    runs = ([(f"fast, {plural(t)}", res[("largest", t)]) for t in threads]
            + [(f"--results-only, {plural(t)}", lean[t]) for t in threads]
            + [("reference, 1 thread", ref)])
    print("| stage | " + " | ".join(name for name, _ in runs) + " |")
    print("|---|" + "---:|" * len(runs))
    for s in stages:
        print(f"| {s} | " + " | ".join(f"{r[s]:.3f}" for _, r in runs) + " |")
    print("| peak memory (MB) | " + " | ".join(f"{r['rss']:.1f}" for _, r in runs) + " |")
    print("| synthesis, ns per evaluation | "
          + " | ".join(f"{r['synthesis'] / evaluations * 1e9:.1f}" for _, r in runs) + " |")
    print()

    print(f"Load average at the end {os.getloadavg()[0]:.2f}.\n")
    print(f"Largest model: {evaluations / 1e6:.1f} million evaluations "
          f"({nom} frequencies x {nob} points x {nf} sub-faults)\n")
    print("| ratio | " + " | ".join(f"{t} thread{'s' if t > 1 else ''}" for t in threads) + " |")
    print("|---|" + "---:|" * len(threads))
    print("| reference synthesis / fast synthesis | " +
          " | ".join(f"{ref['synthesis'] / res[('largest', t)]['synthesis']:.1f}" for t in threads)
          + " |")
    print("| reference run / fast run | " +
          " | ".join(f"{ref['total'] / res[('largest', t)]['total']:.1f}" for t in threads) + " |")
    if 1 in threads:
        one = res[("largest", 1)]
        print("| 1 thread / this many, synthesis | " +
              " | ".join(f"{one['synthesis'] / res[('largest', t)]['synthesis']:.2f}"
                         for t in threads) + " |")
        print("| 1 thread / this many, whole run | " +
              " | ".join(f"{one['total'] / res[('largest', t)]['total']:.2f}" for t in threads)
              + " |")
        print("| 1 thread / this many, whole run, --results-only | " +
              " | ".join(f"{lean[1]['total'] / lean[t]['total']:.2f}" for t in threads) + " |")
    print()

    print("Growth of the cost when one count doubles (largest model over the model with that "
          "count halved, scaled to an exact doubling)\n")
    t = threads[-1]
    print(f"| count doubled ({t} thread{'s' if t > 1 else ''}) | from | to | synthesis | "
          "moment rates | source files | result file | total |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    import math
    for name, index, label in [("half frequencies", 0, "frequencies"),
                               ("half points", 1, "points"),
                               ("half sub-faults", 2, "sub-faults")]:
        small, large = counts(name)[index], counts("largest")[index]
        power = math.log(2) / math.log(large / small)
        row = []
        for s in ["synthesis", "moment rates", "source files", "result file", "total"]:
            lo, hi = res[(name, t)][s], res[("largest", t)][s]
            row.append(f"x{(hi / lo) ** power:.2f}" if lo > 0 and hi > 0 else "-")
        print(f"| {label} | {small} | {large} | " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
