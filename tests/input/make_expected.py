#!/usr/bin/env python3
"""Expected output of the input stage for a control file, computed apart from
the program: its own number formatting (exact decimal rounding with Python's
Decimal), its own random generators and its own geometry.

    make_expected.py CONTROL_FILE OUT_DIR

writes OUT_DIR/console.txt, OUT_DIR/fort.10 and OUT_DIR/F-func.csv as the
input stage leaves them when the stochastic source is replaced by a stand-in
that only reads its three records (it writes nothing). The console starts at
the prompt (the banner belongs to the driver). Values are read by a plain
splitter: the control file must hold its values in the ordinary way (one
record per data line, commas or blanks, no nulls or repeat counts).

Check of this script: on the control files of the reference runs it gives
their console, log and F-func.csv with the stochastic source's lines taken
out (see extract_reference.py), character for character.
"""

import math
import os
import re
import sys
from decimal import ROUND_HALF_UP, Decimal

# --------------------------------------------------------------------------
# Number formatting, rounding the exact binary value half away from zero.


def sig_digits(v, n):
    """(digits, exponent) with v = 0.d1d2...dn * 10^exponent, |v| rounded to n digits."""
    d = Decimal(abs(v))
    if d == 0:
        return "0" * n, 0
    e = d.adjusted()  # 10^e <= d < 10^(e+1)
    q = d.scaleb(-e).quantize(Decimal(1).scaleb(-(n - 1)), rounding=ROUND_HALF_UP)
    if q >= 10:
        e += 1
        q = d.scaleb(-e).quantize(Decimal(1).scaleb(-(n - 1)), rounding=ROUND_HALF_UP)
    digits = str(q).replace(".", "")
    return digits[:n], e + 1


def list_double(v):
    """A list-directed double: blank, sign or blank, 9 significant digits."""
    sign = "-" if v < 0 and v != 0 else " "
    if v == 0:
        return "  0."
    digits, e10 = sig_digits(v, 9)
    e = e10 - 1  # decimal exponent of the first digit
    if e < -4 or e >= 9:
        mant = (digits[0] + "." + digits[1:]).rstrip("0")
        text = mant + "E" + ("-" if e < 0 else "+") + "%03d" % abs(e)
    else:
        if e >= 0:
            whole, frac = digits[: e + 1], digits[e + 1 :]
        else:
            whole, frac = "0", "0" * (-e - 1) + digits
        text = whole + "." + frac.rstrip("0")
    return " " + sign + text


class Record:
    """List-directed write of items with the 80-column wrap."""

    def __init__(self, out):
        self.out = out

    def write(self, *items):
        lines, cur = [], ""
        for it in items:
            if isinstance(it, str):
                if cur == "":
                    cur = " " + it
                    continue
                if len(cur) + len(it) >= 80:
                    lines.append(cur)
                    cur = " " + it
                else:
                    cur += it
            elif isinstance(it, int):
                text = " " + str(it)
                if len(cur) + len(str(abs(it))) >= 80:
                    lines.append(cur)
                    cur = ""
                cur += text
            else:
                text = list_double(it)
                if len(cur) + len(text) >= 80:
                    lines.append(cur)
                    cur = ""
                cur += text
        lines.append(cur)
        self.out.extend(lines)


def F(w, d, v):
    q = Decimal(v).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_UP)
    text = format(abs(q), "f") + ("." if d == 0 else "")
    if q < 0:  # a value that rounds to zero has no sign
        text = "-" + text
    if len(text) == w + 1 and text.lstrip("-").startswith("0."):
        text = text.replace("0.", ".", 1)
    return "*" * w if len(text) > w else text.rjust(w)


def E(w, d, v):
    digits, e = sig_digits(v, d)
    if v == 0:
        e = 0
    exp = ("E%s%02d" % ("-" if e < 0 else "+", abs(e))) if abs(e) <= 99 else (
        "%s%03d" % ("-" if e < 0 else "+", abs(e)))
    text = "0." + digits + exp
    if v < 0:
        text = "-" + text
    if len(text) > w:
        text = text.replace("0.", ".", 1)
    return text.rjust(w) if len(text) <= w else "*" * w


def I(w, v):
    text = str(v)
    return "*" * w if len(text) > w else text.rjust(w)


# --------------------------------------------------------------------------
# Random numbers: Park and Miller by Schrage's method, masked state.

MASK = 123459876


def to_int32(x):
    x &= 0xFFFFFFFF
    return x - (1 << 32) if x >= (1 << 31) else x


def ran0(state):
    idum = to_int32(state[0] ^ MASK)
    k = int(idum / 127773)  # truncation toward zero
    idum = 16807 * (idum - k * 127773) - 2836 * k
    if idum < 0:
        idum += 2147483647
    result = idum * 4.656612875245797e-10
    state[0] = to_int32(idum ^ MASK)
    return result


class Gauss:
    def __init__(self):
        self.spare = None

    def draw(self, state):
        if self.spare is None:
            while True:
                v1 = 2.0 * ran0(state) - 1.0
                v2 = 2.0 * ran0(state) - 1.0
                rsq = v1 * v1 + v2 * v2
                if 0 < rsq < 1:
                    break
            fac = math.sqrt(-2.0 * math.log(rsq) / rsq)
            self.spare = v1 * fac
            return v2 * fac
        g, self.spare = self.spare, None
        return g


# --------------------------------------------------------------------------
# The control file.


class Control:
    def __init__(self, path):
        with open(path, newline="") as f:
            self.lines = [l.rstrip("\r\n") for l in f.read().split("\n")]
        self.pos = 0

    def skip(self, n=1):
        self.pos += n

    def read(self, *kinds):
        vals = []
        while len(vals) < len(kinds):
            toks = [t for t in re.split(r"[,\s]+", self.lines[self.pos].strip()) if t]
            self.pos += 1
            vals.extend(toks)
        out = []
        for k, t in zip(kinds, vals):
            t = t.replace("D", "E").replace("d", "e")
            out.append(int(t) if k == "i" else float(t))
        return out


def main(control_path, out_dir):
    c = Control(control_path)
    con, log, ffile = [], [], []
    C, L = Record(con), Record(log)

    C.write()
    C.write("Enter File name for tavra2x-in.csv")
    pi2 = 8.0 * math.atan(1.0)

    c.skip(2)
    dt, nt = c.read("d", "i")
    C.write()
    C.write("delta time (s)and number of times =", dt, nt)
    c.skip()
    (tmin,) = c.read("d")
    C.write("minimum period (s) =", tmin)
    duration = nt * dt
    dom = pi2 / duration
    nom = int(duration / tmin)
    L.write("FROM Indat:")
    L.write()
    log.append("")
    log.append(" Num. of Time, Delta Time and Min. Period (s)=" + I(5, nt) + F(8, 4, dt) + F(8, 4, tmin))
    log.append(" Num. of Omega, and Delta Omega (rad/sec) =" + I(5, nom) + F(10, 7, dom))

    c.skip(2)
    rho, vp, qp, fp, vs, qs, fs = c.read(*"ddddddd")
    head = ["", "", " Density,Vp(real),   Qp  ,  Fp  ,Vs(real),   Qs  ,  Fs"]
    vals = F(9, 3, rho) + F(9, 2, vp) + F(9, 3, qp) + F(7, 3, fp) + F(9, 2, vs) + F(9, 3, qs) + F(7, 3, fs)
    con.extend(head + [vals])
    log.extend(head + [vals])

    c.skip(2)
    slength, dwidth, nl, nw = c.read("d", "d", "i", "i")
    C.write()
    C.write("Fault Model Parameters:")
    C.write("  Fault L and W (m) =", slength, dwidth)
    C.write("  Numbers of sub-fault along L and W =", nl, nw)
    nf = nl * nw
    snf = math.sqrt(nf)
    sublen, subwid = slength / nl, dwidth / nw

    c.skip()
    delay, strike_deg, dip_deg, vr, dtime, idum = c.read("d", "d", "d", "d", "d", "i")
    C.write("  Starting Time (s) and Vr (m/s)=", delay, vr)
    C.write("  Strike and Dip Angles (deg) =", strike_deg, dip_deg)
    C.write("  Average Random Delay Time (s) =", dtime)
    strike = strike_deg * pi2 / 360
    dip = dip_deg * pi2 / 360
    c.skip()
    xh, yh, zh = c.read("d", "d", "d")
    C.write("  Hypocenter Location (X,Y,Z: m)   =", xh, yh, zh)
    c.skip()
    xflt, yflt, zflt = c.read("d", "d", "d")
    C.write("  Fault Origin Location (X,Y,Z: m) =", xflt, yflt, zflt)

    c.skip()
    rows = []
    fdsum = 0.0
    for k in range(nf):
        _, disl, rake, sdrop, fc, fmax, pfmax = c.read("i", *"dddddd")
        rows.append(dict(disl=disl, rake=rake * pi2 / 360, sdrop=sdrop, fc=fc, fmax=fmax))
        fdsum += disl

    fdavg = fdsum / nf
    sm0 = rho * vs * vs * fdavg * slength * dwidth * 1.0e10
    smw = (math.log10(sm0) - 16.1) / 1.5
    smj = (math.log10(sm0) - 17.72) / 1.17
    C.write()
    C.write("  Average Slip (cm)     =", fdavg * 100)
    C.write("  Seismic Moment(dyne-cm)=", sm0)
    C.write("  Mw (by Hanks and Kanamori,1979) =", smw)
    C.write("  Mj (by M.Takemura, 1990)        =", smj)
    C.write()
    ssm0 = sm0 / nf / snf
    for r in rows:
        if r["sdrop"] != 0:
            r["fc"] = 4.9e6 * (r["sdrop"] / ssm0) ** 0.3333333333333333 * vs / 1000.0

    # Centres: origin + along strike + up the dip; depth of the row's centre line.
    k = 0
    ihyp, dismin = 1, 999999999999999.0
    for i in range(1, nw + 1):
        dc = (i - 0.5) * math.cos(dip) * subwid
        zc = zflt - math.tan(dip) * dc
        if zc < 0:
            C.write("Fault Depth is less than 0!: Dip Number=", i)
        for j in range(1, nl + 1):
            r = rows[k]
            k += 1
            sc = (j - 0.5) * sublen
            r.update(i=i, j=j, x=xflt + sc * math.cos(strike) + dc * math.sin(strike),
                     y=yflt + sc * math.sin(strike) - dc * math.cos(strike), z=zc)
            r["r"] = math.sqrt((r["x"] - xh) ** 2 + (r["y"] - yh) ** 2 + (zc - zh) ** 2)
            if r["r"] < dismin:
                ihyp, dismin = k, r["r"]
            r["tdelay"] = r["r"] / vr + delay
    state, gauss = [idum], Gauss()
    for k, r in enumerate(rows, start=1):
        if k != ihyp:
            r["tdelay"] += abs(gauss.draw(state)) * dtime

    log.extend(["", "", "Seismic Source Data:", "  Total Number of Sources =" + I(3, nf)])
    log.append("  Strike Angle (rd)=" + F(12, 8, strike) + ",  Dip Angle   (rd)=" + F(12, 8, dip))
    log.append("  Fault Length  (m)=" + F(12, 3, slength) + ",  Width(m)        =" + F(12, 3, dwidth))
    log.append("  Sub-Length    (m)=" + F(12, 3, sublen) + ",  Sub-Width(m)    =" + F(12, 3, subwid))
    log.append("  Avgerage Slip (m)=" + F(12, 3, fdavg) + ",  Seismic Moment (dyne-cm)=" + E(12, 4, sm0))
    log.append("  Moment Magnitude =" + F(12, 1, smw) + ",  JMA Magnitude   =" + F(12, 1, smj))
    for k, r in enumerate(rows, start=1):
        rvr = r["r"] / vr
        log.append("")
        log.append("   Source Number   =" + I(4, k) + " (" + I(2, r["i"]) + "," + I(2, r["j"]) + ")")
        log.append("   Dislocation (m)=" + F(12, 3, r["disl"]) + ", Rake Ang. (rad)=" + F(9, 5, r["rake"]))
        log.append("   Source X, Y, and Z Location (m) =" + F(9, 1, r["x"]) + F(9, 1, r["y"]) + F(9, 1, r["z"]))
        log.append("   Stress Drop (bar), fc & fmax (Hz) =" + F(8, 2, r["sdrop"]) + F(9, 3, r["fc"])
                   + F(9, 3, r["fmax"]))
        log.append("   Total Time Delay, r/Vr & delta Tr (s) =" + F(9, 3, r["tdelay"]) + F(9, 3, rvr)
                   + F(9, 3, r["tdelay"] - rvr))

    c.skip(3)  # the stochastic source's records: the stand-in reads them and writes nothing

    c.skip(2)
    ftr1, ftr2 = c.read("d", "d")
    log.extend(["", " Transient Corners Frequencies (Hz) = " + E(12, 4, ftr1) + E(12, 4, ftr2)])
    c.skip(2)
    iffun, tlc = c.read("i", "d")
    log.extend(["", " Choice of F-function and TLc (s)" + I(5, iffun) + F(8, 2, tlc)])
    C.write("  F-function (No.1) is stored in F-func.csv")
    Record(ffile).write("freq.(Hz),", " F-func")
    for io in range(1, nom + 1):
        om = io * dom
        x = om * tlc
        if iffun == 0:
            s = 1.0 if x == 0 else math.sin(x) / x
            ff = 1 + (snf - 1) * s * complex(math.cos(x), math.sin(x))
        else:
            ff = 1 + (snf - 1) * complex(1, x) / (1 + x * x)  # 1/(1 - ix) = (1 + ix)/(1 + x^2)
        ffile.append(F(12, 4, om / (2 * math.pi)) + "," + E(12, 4, abs(ff)))

    c.skip(2)
    (igreen,) = c.read("i")
    log.extend(["", " Choice of Green Function:"])
    names = [" Complete Homogeneous Full-Space Green Function", " Far-Field P & S waves Term (=1/r Term)",
             " Far-Field S waves Term (=1/r Term)", " Far-Field P waves Term (=1/r Term)"]
    if 0 <= igreen <= 3:
        log.append(names[igreen])
    c.skip(2)
    (isign,) = c.read("i")
    if isign == 1:
        log.extend(["", " SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED"])
    if isign == 0:
        log.extend(["", " SIGNS OF IMAGINARY PARTS FOR RESULTS ARE NOT CHANGED"])
    c.skip(2)
    (nob,) = c.read("i")
    log.extend(["", "", " TOTAL NUMBER OF OBSERVATION POINTS =" + I(6, nob), ""])
    c.skip()
    for n in range(1, nob + 1):
        j, x, y, z = c.read("i", "d", "d", "d")
        C.write(j, x, y, z)
        log.append("   OB NUM.=" + I(5, n) + ",     (X,Y,Z) =" + F(12, 4, x) + F(12, 4, y) + F(12, 4, z))

    os.makedirs(out_dir, exist_ok=True)
    for name, lines in (("console.txt", con), ("fort.10", log), ("F-func.csv", ffile)):
        with open(os.path.join(out_dir, name), "w", newline="\n") as f:
            f.write("".join(l + "\n" for l in lines))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
