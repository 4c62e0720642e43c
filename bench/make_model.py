#!/usr/bin/env python3
"""Writes a control file of the benchmark family to standard output.

The largest model the program accepts (bench/largest.csv) is

    make_model.py --nt 8192 --nl 29 --nw 7 --points 51 > bench/largest.csv

a 58 km x 21 km fault dipping 60 degrees in 29 x 7 sub-faults, 51 surface
points over 60 km x 60 km, dt = 0.005 s and tmin = 2 dt (nt/2 frequencies),
3 iterations of the source, complete Green function, Q on, blend band 1 to
3 Hz. The smaller models keep the fault, the medium and the options and
change one of the three counts: the time samples (so the frequencies), the
sub-faults (the fault is cut coarser along strike) or the points (taken in
the same order from the same list).
"""

import argparse


def points(n):
    """The first n of 51 surface points: a 7 x 7 grid at 10 km spacing over
    60 km x 60 km, then two points between the grid lines."""
    grid = [(10000.0 * i, 10000.0 * j) for j in range(7) for i in range(7)]
    grid += [(25000.0, 25000.0), (35000.0, 15000.0)]
    # Interleave so that every prefix spreads over the whole area.
    order = sorted(range(len(grid)), key=lambda k: (k % 2, k))
    return [grid[k] for k in order][:n]


def model(nt, nl, nw, npoints):
    lines = []
    add = lines.append
    add(f"varod2009 benchmark: 58 km x 21 km fault dipping 60 deg in {nl} x {nw} sub-faults, "
        f"{npoints} points, nt = {nt}")
    add("Time step dt (s) and number of time samples nt")
    add(f"0.005,{nt}")
    add("Minimum period tmin (s)")
    add("0.01")
    add("Medium")
    add("Density(g/cm3),Vp(m/s),Qp0,Qp exponent,Vs(m/s),Qs0,Qs exponent")
    add("2.7,6000.0,150.0,0.6,3460.0,100.0,0.7")
    add("Fault plane")
    add("Length L along strike(m),Width W along dip(m),NL,NW")
    add(f"58000.0,21000.0,{nl},{nw}")
    add("Rupture start time(s),Strike(deg),Dip(deg),Vr(m/s),Mean random delay(s),Seed of the delays")
    add("0.5,20.0,60.0,2800.0,0.1,321")
    add("Hypocentre X,Y,Z(m)")
    add("20000.0,14000.0,15000.0")
    add("Fault origin X,Y,Z(m)")
    add("5000.0,8000.0,20000.0")
    add("No.,Slip(m),Rake(deg),Stress drop(bar),fc(Hz),fmax(Hz),fmax exponent")
    for k in range(1, nl * nw + 1):
        row, col = divmod(k - 1, nl)
        # Slip largest in the middle of the fault, rake turning along strike.
        centre = 1.0 - abs(2.0 * col / max(nl - 1, 1) - 1.0) * 0.5
        depth = 1.0 - abs(2.0 * row / max(nw - 1, 1) - 1.0) * 0.5
        slip = round(2.0 * centre * depth, 3)
        rake = round(80.0 + 20.0 * col / max(nl - 1, 1), 2)
        add(f"{k},{slip},{rake},30.0,1.0,10.0,4.0")
    add("Stochastic source (Boore)")
    add("fphs(Hz),Number of iterations,Seed of the phases(1-999)")
    add("1.0,3,517")
    add("Radiation")
    add("ftr1(Hz),ftr2(Hz)")
    add("1.0,3.0")
    add("F-function")
    add("Form(0 sinc; any other value single pole),TLc(s)")
    add("1,0.3")
    add("Green function of the full space")
    add("Choice(0 complete; 1 far-field P and S; 2 far-field S; 3 far-field P)")
    add("0")
    add("Sign of the imaginary parts of the results")
    add("1 changes the signs; 0 keeps them")
    add("1")
    add("Observation points")
    add("Number of points (<= 51)")
    add(str(npoints))
    add("No.,X(m),Y(m),Z(m)")
    for k, (x, y) in enumerate(points(npoints), start=1):
        add(f"{k},{x},{y},0.0")
    return "\n".join(lines) + "\n"


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--nt", type=int, default=8192)
    p.add_argument("--nl", type=int, default=29)
    p.add_argument("--nw", type=int, default=7)
    p.add_argument("--points", type=int, default=51)
    a = p.parse_args()
    print(model(a.nt, a.nl, a.nw, a.points), end="")


if __name__ == "__main__":
    main()
