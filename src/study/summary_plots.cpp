/*
 * Draws the summary pictures of a study into PNG files with PLplot's pngcairo device. Each plot
 * opens a picture, whose constructor sets device, file, page size and palette and whose destructor
 * ends the session, so all drawing in between goes to that file. The helpers work on log axes:
 * line and band plot log10 values, range turns values into whole-decade limits, frame draws
 * log-labelled axes over a grid, and legend wraps pllegend. Measures are read by index: 0 is PGA,
 * 1 is PGV, and PSA periods start at 2.
 */
#include "study/summary_plots.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace varod::study {

namespace {

// ---- colours (cmap0 indices) ------------------------------------------------

constexpr int kWhite = 0;
constexpr int kBlack = 1;
constexpr int kGrid = 2;
constexpr int kRealisation = 3;  // light grey
constexpr int kBand = 4;         // the simulation's +-1 sigma band
constexpr int kSimulation = 5;   // geometric mean
constexpr int kModel = 6;        // the empirical model
// Scenario k gets colour kScenario + k % kScenarioColours, so six scenarios use indices 7 to 12
// and a seventh repeats the first one's colour.
constexpr int kScenario = 7;     // one colour per scenario from here
constexpr int kScenarioColours = 6;

struct rgb {
  int r, g, b;
};
// Entry i becomes cmap0 colour i in picture's constructor, so the order here must match the index
// constants above.
constexpr rgb kPalette[] = {{255, 255, 255}, {0, 0, 0},       {215, 215, 215}, {150, 150, 150},
                            {178, 207, 235}, {0, 90, 200},    {213, 94, 0},    {0, 90, 200},
                            {0, 150, 110},   {204, 121, 167}, {230, 159, 0},   {86, 180, 233},
                            {100, 100, 100}};

// ---- one picture: a PLplot session on the PNG driver ------------------------

class picture {
 public:
  // Device, file name, page size and colour map must be set before plinit opens the stream; the
  // character height set last is the one page_title restores.
  picture(const std::filesystem::path& png, int width, int height) {
    plsdev("pngcairo");
    plsfnam(png.c_str());
    plspage(0.0, 0.0, width, height, 0, 0);
    plscmap0n(static_cast<int>(std::size(kPalette)));
    for (int i = 0; i < static_cast<int>(std::size(kPalette)); ++i) {
      plscol0(i, kPalette[i].r, kPalette[i].g, kPalette[i].b);
    }
    plinit();
    pladv(0);
    plschr(0.0, 0.85);
  }
  ~picture() { plend(); }
  picture(const picture&) = delete;
  picture& operator=(const picture&) = delete;
};

// Output longer than 255 characters is cut to 255; a negative snprintf result gives an empty
// string.
template <typename... Args>
std::string fmt(const char* format, Args... args) {
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf, format, args...);
  return std::string(buf, static_cast<std::size_t>(n < 0 ? 0 : std::min<int>(n, sizeof buf - 1)));
}

// The whole page becomes viewport and window, so the two lines sit 1.6 and 3.4 character heights
// below the page's top edge instead of a panel's.
void page_title(const std::string& line1, const std::string& line2) {
  plvpor(0.0, 1.0, 0.0, 1.0);
  plwind(0.0, 1.0, 0.0, 1.0);
  plcol0(kBlack);
  plschr(0.0, 1.05);
  plmtex("t", -1.6, 0.5, 0.5, line1.c_str());
  plschr(0.0, 0.8);
  plmtex("t", -3.4, 0.5, 0.5, line2.c_str());
  plschr(0.0, 0.85);
}

// Log10 of the smallest and largest positive values, widened to whole
// decades with a little room; never empty.
struct range {
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  void add(double v) {
    if (v > 0 && std::isfinite(v)) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  // Example: values 0.03 and 2.5 give a = floor(-1.52 - 0.02) = -2 and b = ceil(0.40 + 0.02) = 1,
  // an axis from 0.01 to 10; with no value added it gives -1 to 1.
  void decades(double& a, double& b) const {
    if (!(hi >= lo)) {
      a = -1;
      b = 1;
      return;
    }
    a = std::floor(std::log10(lo) - 0.02);
    b = std::ceil(std::log10(hi) + 0.02);
    if (b - a < 1) b = a + 1;
  }
};

// World coordinates are log10 values that the "l" options label as powers of ten; the thin grid is
// drawn first so the black axes box lies over it.
void frame(double x0, double x1, double y0, double y1, const char* xlabel, const char* ylabel,
           const std::string& title) {
  plwind(x0, x1, y0, y1);
  plcol0(kGrid);
  plwidth(0.5);
  plbox("gl", 0.0, 0, "gl", 0.0, 0);
  plcol0(kBlack);
  plwidth(1.0);
  plbox("bcnstl", 0.0, 0, "bcnstvl", 0.0, 0);
  plmtex("b", 3.0, 0.5, 0.5, xlabel);
  plmtex("l", 5.0, 0.5, 0.5, ylabel);
  if (!title.empty()) plmtex("t", 1.0, 0.5, 0.5, title.c_str());
}

// Points where x or y is not positive are skipped and the rest joined across the gap; a single
// point is drawn as a symbol because a line needs two, and the style goes back to solid for later
// drawing.
void line(const std::vector<double>& x, const std::vector<double>& y, int colour, int style,
          double width) {
  std::vector<double> lx, ly;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] > 0 && y[i] > 0) {
      lx.push_back(std::log10(x[i]));
      ly.push_back(std::log10(y[i]));
    }
  }
  if (lx.empty()) return;
  plcol0(colour);
  pllsty(style);
  plwidth(width);
  if (lx.size() == 1) {
    plstring(1, lx.data(), ly.data(), "#(728)");
  } else {
    plline(static_cast<int>(lx.size()), lx.data(), ly.data());
  }
  pllsty(1);
}

// The area between two positive curves over x.
void band(const std::vector<double>& x, const std::vector<double>& lo,
          const std::vector<double>& hi, int colour) {
  // The polygon runs along the lower curve left to right and back along the upper curve; one x
  // value gives only two vertices, and then nothing is drawn.
  std::vector<double> px, py;
  for (std::size_t i = 0; i < x.size(); ++i) {
    px.push_back(std::log10(x[i]));
    py.push_back(std::log10(lo[i]));
  }
  for (std::size_t i = x.size(); i-- > 0;) {
    px.push_back(std::log10(x[i]));
    py.push_back(std::log10(hi[i]));
  }
  if (px.size() < 4) return;
  plcol0(colour);
  plfill(static_cast<int>(px.size()), px.data(), py.data());
}

struct legend_entry {
  std::string text;
  int colour;
  int style = 1;  // line style; 0: a filled box
  double width = 2.0;
  const char* symbol = nullptr;  // a symbol instead of a line
};

// pllegend reads parallel arrays with one slot per entry; the text pointers stay valid because
// entries outlives the call. Styles are raised to at least 1 because box entries pass a style too.
void legend(const std::vector<legend_entry>& entries, int position, double x, double y) {
  const std::size_t n = entries.size();
  std::vector<const char*> text(n), symbols(n);
  std::vector<int> opts(n), colours(n), styles(n), text_colours(n, kBlack), symbol_numbers(n, 1);
  std::vector<int> box_patterns(n, 0);
  std::vector<double> widths(n), symbol_scales(n, 0.6), box_scales(n, 0.8), box_widths(n, 1.0);
  for (std::size_t i = 0; i < n; ++i) {
    const legend_entry& e = entries[i];
    text[i] = e.text.c_str();
    colours[i] = e.colour;
    styles[i] = std::max(e.style, 1);
    widths[i] = e.width;
    symbols[i] = e.symbol != nullptr ? e.symbol : "";
    opts[i] = e.symbol != nullptr ? PL_LEGEND_SYMBOL
              : e.style == 0      ? PL_LEGEND_COLOR_BOX
                                  : PL_LEGEND_LINE;
  }
  double w = 0, h = 0;
  pllegend(&w, &h, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX, position, x, y, 0.06, kWhite,
           kBlack, 1, 0, 0, static_cast<int>(n), opts.data(), 1.0, 0.7, 1.8, 0.0,
           text_colours.data(), text.data(), colours.data(), box_patterns.data(), box_scales.data(),
           box_widths.data(), colours.data(), styles.data(), widths.data(), colours.data(),
           symbol_scales.data(), symbol_numbers.data(), symbols.data());
}

std::string surface_note(double factor) {
  if (factor == 1.0) return "simulated motion of the full space (free-surface factor 1)";
  return fmt("simulated motion times the free-surface factor %g", factor);
}

}  // namespace

// n goes in as the size of both arrays and holds the number of listed devices after plgDevs; null
// names are skipped.
bool png_available() {
  std::vector<const char*> menu(256), names(256);
  const char** pm = menu.data();
  const char** pn = names.data();
  int n = static_cast<int>(names.size());
  plgDevs(&pm, &pn, &n);
  for (int i = 0; i < n; ++i) {
    if (names[static_cast<std::size_t>(i)] != nullptr &&
        std::strcmp(names[static_cast<std::size_t>(i)], "pngcairo") == 0) {
      return true;
    }
  }
  return false;
}

// Starts at 2 to skip PGA and PGV and keeps the period with the smallest |ln T|; best == 0 means
// none chosen yet. Periods 0.2 and 1.0 give 1.61 and 0, so index 3; 0.5 s against 2 s is a tie,
// and the earlier one stays.
std::size_t one_second_measure(const study_summary& s) {
  std::size_t best = 0;
  for (std::size_t m = 2; m < s.measures.size(); ++m) {
    if (best == 0 ||
        std::fabs(std::log(s.measures[m].period)) < std::fabs(std::log(s.measures[best].period))) {
      best = m;
    }
  }
  return best;
}

void plot_station_psa(const std::filesystem::path& png, const study_plan& plan,
                      const study_summary& s, std::size_t station) {
  const std::size_t nsc = s.scenarios.size();
  const picture pic(png, 1000, 180 + 520 * static_cast<int>(nsc));
  const station_summary& first = s.scenarios.front().stations[station];
  const scenario_summary& sc0 = s.scenarios.front();
  page_title("Station " + plan.stations[station].name + ": RotD50 PSA, " +
                 fmt("%g", plan.design.collect.damping * 100) + " % damping",
             fmt("Rjb %.1f km, Vs30 %g m/s; Mw %.2f, %s faulting; ", first.rjb_km, first.vs30,
                 sc0.mw, faulting_name(sc0.mechanism)) +
                 surface_note(plan.design.collect.free_surface_factor));

  std::vector<double> periods;
  for (std::size_t m = 2; m < s.measures.size(); ++m) periods.push_back(s.measures[m].period);
  double x0 = std::log10(periods.front()), x1 = std::log10(periods.back());
  // A span under 0.3 decades grows by 0.3 each way: a single period of 1 s gives -0.3 to 0.3,
  // about 0.5 to 2 s.
  if (x1 - x0 < 0.3) {
    x0 -= 0.3;
    x1 += 0.3;
  }

  // Panels of 520 pixels below a title of 120, each with 70 pixels for its
  // axis labels below and 30 for its title above.
  const double page = 180.0 + 520.0 * static_cast<double>(nsc);
  const double top = 1.0 - 120.0 / page;
  const double height = 520.0 / page;
  for (std::size_t k = 0; k < nsc; ++k) {
    const station_summary& st = s.scenarios[k].stations[station];
    // Realisation curves: the values of each realisation over the periods.
    std::map<int, std::vector<double>> curves;
    // Keyed by realisation number, so curves come in realisation order; a realisation that lacks a
    // period gets a shorter curve.
    for (std::size_t m = 2; m < s.measures.size(); ++m) {
      for (const auto& [r, v] : st.values[m]) curves[r].push_back(v);
    }
    std::vector<double> gm, lo, hi, mm, mlo, mhi, mx;
    range y;
    // Simulation points exist only where the station has values, so gm matches periods in length
    // only when every period has them; a missing sigma counts as 0. The model keeps its own
    // periods in mx because it may lack a value at some.
    for (std::size_t m = 2; m < s.measures.size(); ++m) {
      const log_statistics& ls = st.stats[m];
      if (ls.count > 0) {
        const double sg = ls.sigma_ln.value_or(0.0);
        gm.push_back(ls.geometric_mean);
        lo.push_back(ls.geometric_mean * std::exp(-sg));
        hi.push_back(ls.geometric_mean * std::exp(sg));
      }
      if (st.model[m]) {
        const gmm_value& g = *st.model[m];
        mx.push_back(s.measures[m].period);
        mm.push_back(g.median);
        mlo.push_back(g.median * std::exp(-g.sigma_ln));
        mhi.push_back(g.median * std::exp(g.sigma_ln));
        y.add(mlo.back());
        y.add(mhi.back());
      }
    }
    for (const auto& [r, c] : curves)
      for (double v : c) y.add(v);
    double y0 = 0, y1 = 0;
    y.decades(y0, y1);

    // Example with two scenarios: page 1220, top 0.902 and height 0.426, so panel 0 spans 0.533 to
    // 0.877 and panel 1 lies 0.426 lower.
    const double vy1 = top - static_cast<double>(k) * height - 30.0 / page;
    const double vy0 = top - static_cast<double>(k + 1) * height + 70.0 / page;
    plvpor(0.09, 0.97, vy0, vy1);
    plwind(x0, x1, y0, y1);
    std::string title = "Scenario " + s.scenarios[k].name + ": " + std::to_string(curves.size()) +
                        " realisation" + (curves.size() == 1 ? "" : "s");
    const bool complete = gm.size() == periods.size();
    if (complete && gm.size() > 1) band(periods, lo, hi, kBand);
    for (const auto& [r, c] : curves) {
      // A shorter curve would put its values at the wrong periods, so only full-length curves are
      // drawn, though the title counts them all.
      if (c.size() == periods.size()) line(periods, c, kRealisation, 1, 0.6);
    }
    if (complete) {
      line(periods, gm, kSimulation, 1, 2.5);
      line(periods, lo, kSimulation, 2, 1.0);
      line(periods, hi, kSimulation, 2, 1.0);
    }
    line(mx, mm, kModel, 1, 2.5);
    line(mx, mlo, kModel, 2, 1.2);
    line(mx, mhi, kModel, 2, 1.2);
    frame(x0, x1, y0, y1, "Period (s)", "PSA (g)", title);
    legend({{"realisations", kRealisation, 1, 1.0},
            {"geometric mean", kSimulation, 1, 2.5},
            {"+-1 sigma", kBand, 0},
            {"BSSA14 median", kModel, 1, 2.5},
            {"BSSA14 +-1 sigma", kModel, 2, 1.2}},
           PL_POSITION_INSIDE | PL_POSITION_RIGHT | PL_POSITION_TOP, 0.02, 0.03);
  }
}

void plot_distance(const std::filesystem::path& png, const study_plan& plan,
                   const study_summary& s) {
  // Shows PGA, PGV and, when there is a PSA, the period nearest 1 s; the model curves use the
  // first scenario's magnitude and mechanism and the study's Vs30.
  const std::size_t psa1 = one_second_measure(s);
  std::vector<std::size_t> shown = {0, 1};
  if (psa1 != 0) shown.push_back(psa1);
  const int panel_width = 600;
  const picture pic(png, panel_width * static_cast<int>(shown.size()), 700);
  const scenario_summary& sc0 = s.scenarios.front();
  page_title("Intensity against Joyner-Boore distance",
             fmt("Mw %.2f, %s faulting; BSSA14 at Vs30 %g m/s; ", sc0.mw,
                 faulting_name(sc0.mechanism), plan.design.collect.vs30) +
                 surface_note(plan.design.collect.free_surface_factor));

  // Stations above the fault (Rjb 0) are drawn at the left edge.
  constexpr double kNearest = 0.5;  // km
  // Example: Rjb 2 to 10 km gives decades -1 to 2; x0 is then raised to log10 0.5, so the axis
  // spans 0.5 to 100 km.
  range xr;
  xr.add(kNearest);
  for (const station_summary& st : sc0.stations) xr.add(std::max(st.rjb_km, kNearest));
  double x0 = 0, x1 = 0;
  xr.decades(x0, x1);
  x0 = std::log10(kNearest);

  std::vector<double> rr;  // distances of the model curves, km
  // Gives 101 log-spaced distances; the 1e-9 keeps the last one despite rounding in the repeated
  // steps.
  for (double lx = x0; lx <= x1 + 1e-9; lx += (x1 - x0) / 100.0) rr.push_back(std::pow(10.0, lx));

  const double w = 1.0 / static_cast<double>(shown.size());
  for (std::size_t p = 0; p < shown.size(); ++p) {
    const std::size_t m = shown[p];
    const measure& me = s.measures[m];
    std::vector<double> mm, mlo, mhi;
    range y;
    for (double r : rr) {
      // PSA gets a model curve only at 5 % damping; that test does not depend on r, so a PSA curve
      // is either whole or absent.
      const auto g =
          bssa14(me.period, gmm_site{sc0.mw, r, plan.design.collect.vs30, sc0.mechanism});
      const bool comparable =
          me.name != "PSA" || std::fabs(plan.design.collect.damping - 0.05) < 1e-12;
      if (!g || !comparable) continue;
      mm.push_back(g->median);
      mlo.push_back(g->median * std::exp(-g->sigma_ln));
      mhi.push_back(g->median * std::exp(g->sigma_ln));
      y.add(mlo.back());
      y.add(mhi.back());
    }
    for (const scenario_summary& sc : s.scenarios) {
      for (const station_summary& st : sc.stations) {
        const log_statistics& ls = st.stats[m];
        if (ls.count == 0) continue;
        const double sg = ls.sigma_ln.value_or(0.0);
        y.add(ls.geometric_mean * std::exp(-sg));
        y.add(ls.geometric_mean * std::exp(sg));
      }
    }
    double y0 = 0, y1 = 0;
    y.decades(y0, y1);
    y0 -= 0.7;  // room for the legend below the weakest station
    // 130 pixels left of each panel for its axis labels, 30 to the right.
    const double px = 1.0 / (panel_width * static_cast<double>(shown.size()));
    // px is one pixel as a fraction of the page width: with three panels the page is 1800 pixels,
    // and panel 0 spans 130/1800 = 0.072 to 1/3 - 30/1800 = 0.317.
    plvpor(static_cast<double>(p) * w + 130 * px, static_cast<double>(p + 1) * w - 30 * px, 0.11,
           0.83);
    plwind(x0, x1, y0, y1);
    if (mm.size() == rr.size()) {
      line(rr, mm, kModel, 1, 2.5);
      line(rr, mlo, kModel, 2, 1.2);
      line(rr, mhi, kModel, 2, 1.2);
    }
    std::vector<legend_entry> entries;
    for (std::size_t k = 0; k < s.scenarios.size(); ++k) {
      const int colour = kScenario + static_cast<int>(k % kScenarioColours);
      std::vector<double> x, ym, ylo, yhi;
      for (const station_summary& st : s.scenarios[k].stations) {
        const log_statistics& ls = st.stats[m];
        if (ls.count == 0) continue;
        const double sg = ls.sigma_ln.value_or(0.0);
        // The bars are in log10 units, so sigma_ln is divided by ln 10: a sigma_ln of 1 gives
        // +-0.434 decades.
        x.push_back(std::log10(std::max(st.rjb_km, kNearest)));
        ym.push_back(std::log10(ls.geometric_mean));
        ylo.push_back(std::log10(ls.geometric_mean) - sg / std::log(10.0));
        yhi.push_back(std::log10(ls.geometric_mean) + sg / std::log(10.0));
      }
      plcol0(colour);
      plwidth(1.0);
      // Symbols are drawn at 0.6 of full size and reset to 1 afterwards; every scenario gets a
      // legend entry, even one without values.
      plssym(0.0, 0.6);
      if (!x.empty()) {
        plerry(static_cast<int>(x.size()), x.data(), ylo.data(), yhi.data());
        plpoin(static_cast<int>(x.size()), x.data(), ym.data(), 4);
      }
      plssym(0.0, 1.0);
      entries.push_back(
          {s.scenarios[k].name + ": geometric mean +-1 sigma", colour, 1, 1.0, "#(840)"});
    }
    const std::string label =
        me.name == "PSA" ? fmt("PSA(%g s) (g)", me.period) : me.name + " (" + me.unit + ")";
    frame(x0, x1, y0, y1, "Rjb (km; 0 drawn at 0.5)", label.c_str(), "");
    entries.push_back({"BSSA14 median", kModel, 1, 2.5});
    entries.push_back({"BSSA14 +-1 sigma", kModel, 2, 1.2});
    // One legend for the three panels, in the first. Near stations are
    // strong and far ones weak: the lower left is free.
    if (p == 0)
      legend(entries, PL_POSITION_INSIDE | PL_POSITION_LEFT | PL_POSITION_BOTTOM, 0.02, 0.03);
  }
}

}  // namespace varod::study
