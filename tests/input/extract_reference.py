#!/usr/bin/env python3
"""The input stage's part of a complete reference run.

    extract_reference.py RUN_DIR OUT_DIR

From a folder with a complete run (control.csv, console.txt, fort.10,
F-func.csv) writes to OUT_DIR what the input stage produces when the
stochastic source is a stand-in that reads its records and writes nothing:
- console.txt: from the prompt (the 7 banner lines dropped) to the echo of
  the last observation point, without the stochastic source's lines (from
  "One Example of Phase Spectra" to "in Moment_Rate-Amp-1.csv ...");
- fort.10: up to the last observation-point line, without the stochastic
  source's block (its empty line, "From subroutine Boore:" and 3 lines);
- F-func.csv and control.csv: copied.
"""

import os
import shutil
import sys


def read(path):
    with open(path, newline="") as f:
        return f.read().split("\n")[:-1]


def write(path, lines):
    with open(path, "w", newline="\n") as f:
        f.write("".join(l + "\n" for l in lines))


def main(run, out):
    os.makedirs(out, exist_ok=True)
    con = read(os.path.join(run, "console.txt"))[7:]
    a = next(i for i, l in enumerate(con) if "One Example of Phase Spectra" in l)
    b = next(i for i, l in enumerate(con) if "in Moment_Rate-Amp-1.csv" in l)
    con = con[:a] + con[b + 1 :]
    f = next(i for i, l in enumerate(con) if "F-function (No.1) is stored" in l)
    end = next(i for i in range(f + 1, len(con)) if "Freq (%)" in con[i])
    write(os.path.join(out, "console.txt"), con[:end])

    log = read(os.path.join(run, "fort.10"))
    b = log.index(" From subroutine Boore:")
    log = log[: b - 1] + log[b + 4 :]
    last = max(i for i, l in enumerate(log) if l.startswith("   OB NUM.="))
    write(os.path.join(out, "fort.10"), log[: last + 1])

    for name in ("F-func.csv", "control.csv"):
        shutil.copyfile(os.path.join(run, name), os.path.join(out, name))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
