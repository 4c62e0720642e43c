#include "kvelplot/plots.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace varod::kvelplot {

namespace {

// ---- colours (cmap0 indices) ------------------------------------------------

constexpr int page_colour = 0;  // the page
constexpr int ink_colour = 1;   // axes, labels, RotD50
constexpr int grid_colour = 2;
constexpr int first_component_colour = 3;  // x, y, z at 3, 4, 5
constexpr int first_point_colour = 6;      // ten colours for points from 6
constexpr int point_colour_count = 10;

struct rgb {
  int r, g, b;
};
// Page, ink, grid; x blue, y vermilion, z bluish green (distinct also for
// colour-blind readers); then ten colours for points.
constexpr rgb palette[] = {{255, 255, 255}, {0, 0, 0},       {210, 210, 210}, {0, 90, 200},
                           {213, 94, 0},    {0, 150, 110},   {31, 119, 180},  {255, 127, 14},
                           {44, 160, 44},   {214, 39, 40},   {148, 103, 189}, {140, 86, 75},
                           {227, 119, 194}, {127, 127, 127}, {188, 189, 34},  {23, 190, 207}};
constexpr const char* component_names[] = {"x", "y", "z"};

// ---- one picture: a PLplot session on the PNG driver ------------------------

class picture {
 public:
  picture(const std::filesystem::path& png, int width, int height) {
    plsdev("pngcairo");
    plsfnam(png.c_str());
    plspage(0.0, 0.0, width, height, 0, 0);
    plscmap0n(static_cast<int>(std::size(palette)));
    for (int i = 0; i < static_cast<int>(std::size(palette)); ++i)
      plscol0(i, palette[i].r, palette[i].g, palette[i].b);
    plinit();
    pladv(0);
    plschr(0.0, 0.85);
  }
  ~picture() { plend(); }
  picture(const picture&) = delete;
  picture& operator=(const picture&) = delete;
};

// The picture's title, centred at the top of the page.
void page_title(const std::string& text) {
  plvpor(0.0, 1.0, 0.0, 1.0);
  plwind(0.0, 1.0, 0.0, 1.0);
  plcol0(ink_colour);
  plschr(0.0, 1.1);
  plmtex("t", -1.8, 0.5, 0.5, text.c_str());
  plschr(0.0, 0.85);
}

struct curve {
  const std::vector<double>* x;
  const std::vector<double>* y;
  int colour;
  int style = 1;
  double width = 1.2;
};

struct axes {
  double x0, x1, y0, y1;  // window; in log10 units for a log axis
  bool xlog = false, ylog = false;
};

// Viewport (in fractions of the page), frame, grid, labels and the curves.
void panel(double vx0, double vx1, double vy0, double vy1, const axes& ax, const char* xlabel,
           const char* ylabel, const char* title, const std::vector<curve>& curves,
           bool show_xlabel = true) {
  plvpor(vx0, vx1, vy0, vy1);
  plwind(ax.x0, ax.x1, ax.y0, ax.y1);

  std::string xopt = ax.xlog ? "gl" : "g";
  std::string yopt = ax.ylog ? "gl" : "g";
  plcol0(grid_colour);
  plwidth(0.5);
  plbox(xopt.c_str(), 0.0, 0, yopt.c_str(), 0.0, 0);

  std::vector<double> xs, ys;
  for (const curve& c : curves) {
    const std::size_t n = std::min(c.x->size(), c.y->size());
    xs.resize(n);
    ys.resize(n);
    // Values at or below zero on a log axis go below the window and are clipped.
    for (std::size_t i = 0; i < n; ++i) {
      const double xv = (*c.x)[i], yv = (*c.y)[i];
      xs[i] = ax.xlog ? (xv > 0.0 ? std::log10(xv) : ax.x0 - 10.0) : xv;
      ys[i] = ax.ylog ? (yv > 0.0 ? std::log10(yv) : ax.y0 - 10.0) : yv;
    }
    plcol0(c.colour);
    pllsty(c.style);
    plwidth(c.width);
    plline(static_cast<int>(n), xs.data(), ys.data());
  }
  pllsty(1);

  plcol0(ink_colour);
  plwidth(1.0);
  xopt = std::string("bcst") + (show_xlabel ? "n" : "") + (ax.xlog ? "l" : "");
  yopt = std::string("bcnstv") + (ax.ylog ? "l" : "");
  plbox(xopt.c_str(), 0.0, 0, yopt.c_str(), 0.0, 0);
  if (title != nullptr) plmtex("t", 1.0, 0.5, 0.5, title);
  if (show_xlabel) plmtex("b", 3.0, 0.5, 0.5, xlabel);
  plmtex("l", 5.0, 0.5, 0.5, ylabel);
}

// A legend of coloured lines. `position` and the offsets (x, y) as PLplot's
// pllegend takes them: relative to the current viewport or to the page.
void legend(const std::vector<std::string>& names, const std::vector<int>& colours,
            const std::vector<int>& styles, int position, double x, double y, double text_scale) {
  const int n = static_cast<int>(names.size());
  std::vector<const char*> text(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) text[i] = names[i].c_str();
  std::vector<int> opts(names.size(), PL_LEGEND_LINE);
  std::vector<int> text_colours(names.size(), ink_colour);
  std::vector<double> widths(names.size(), 2.0);
  double w = 0.0, h = 0.0;
  pllegend(&w, &h, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX, position, x, y, 0.05, page_colour,
           ink_colour, 1, 0, 0, n, opts.data(), 1.0, text_scale, 1.8, 0.0, text_colours.data(),
           text.data(), nullptr, nullptr, nullptr, nullptr, colours.data(), styles.data(),
           widths.data(), nullptr, nullptr, nullptr, nullptr);
}

// Legend of the points: the top right corner of the page, below the title.
void point_legend(const std::vector<plot_point>& points, const std::vector<int>& colours,
                  const std::vector<int>& styles) {
  std::vector<std::string> names;
  for (const auto& p : points) names.push_back(p.label);
  plvpor(0.0, 1.0, 0.0, 1.0);
  plwind(0.0, 1.0, 0.0, 1.0);
  legend(names, colours, styles,
         PL_POSITION_SUBPAGE | PL_POSITION_INSIDE | PL_POSITION_RIGHT | PL_POSITION_TOP, 0.01, 0.09,
         points.size() > 12 ? 0.55 : 0.75);
}

double max_abs(const std::array<std::vector<double>, 3>& s) {
  double m = 0.0;
  for (const auto& v : s)
    for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// Symmetric linear range around zero with 8 % headroom; never empty.
void symmetric_range(double peak, double& y0, double& y1) {
  const double m = peak > 0.0 ? 1.08 * peak : 1.0;
  y0 = -m;
  y1 = m;
}

// Decades (log10) that hold the positive values, spanning at most `decades`
// below the largest.
void log_range(const std::vector<const std::vector<double>*>& sets, double decades, double& y0,
               double& y1) {
  double hi = 0.0, lo = HUGE_VAL;
  for (const auto* v : sets)
    for (double x : *v) {
      if (x > 0.0) {
        hi = std::max(hi, x);
        lo = std::min(lo, x);
      }
    }
  if (!(hi > 0.0)) {
    y0 = -1.0;
    y1 = 1.0;
    return;
  }
  y1 = std::ceil(std::log10(hi) + 0.05);
  y0 = std::max(std::floor(std::log10(lo)), y1 - decades);
  if (y1 - y0 < 1.0) y0 = y1 - 1.0;
}

// Log-log axes over the abscissae x and every curve of every point, the
// ordinate spanning at most five decades below the largest value.
template <std::size_t N>
axes log_log_axes(const std::vector<double>& x,
                  const std::vector<std::array<std::vector<double>, N>>& curves) {
  std::vector<const std::vector<double>*> all;
  for (const auto& a : curves)
    for (const auto& v : a) all.push_back(&v);
  axes ax;
  ax.xlog = ax.ylog = true;
  ax.x0 = std::log10(x.front());
  ax.x1 = std::log10(x.back());
  log_range(all, 5.0, ax.y0, ax.y1);
  return ax;
}

// One colour per point, cycling through ten; the line style changes with
// each further ten points.
void point_styles(std::size_t n, std::vector<int>& colours, std::vector<int>& styles) {
  for (std::size_t p = 0; p < n; ++p) {
    colours.push_back(first_point_colour + static_cast<int>(p % point_colour_count));
    styles.push_back(1 + static_cast<int>(p / point_colour_count % 8));
  }
}

std::vector<double> times(std::size_t n, double dt) {
  std::vector<double> t(n);
  for (std::size_t m = 0; m < n; ++m) t[m] = static_cast<double>(m) * dt;
  return t;
}

}  // namespace

bool png_driver_available() {
  std::vector<const char*> menu(256), names(256);
  const char** pm = menu.data();
  const char** pn = names.data();
  int n = static_cast<int>(names.size());
  plgDevs(&pm, &pn, &n);
  for (int i = 0; i < n; ++i)
    if (names[static_cast<std::size_t>(i)] != nullptr &&
        std::strcmp(names[static_cast<std::size_t>(i)], "pngcairo") == 0)
      return true;
  return false;
}

void plot_motion(const std::filesystem::path& png, const plot_point& point, double dt,
                 const std::array<std::vector<double>, 3>& acc,
                 const std::array<std::vector<double>, 3>& vel,
                 const std::array<std::vector<double>, 3>& dis, const plot_units& units) {
  const std::size_t n = acc[0].size();
  const auto t = times(n, dt);
  const std::string& u = units.length;
  const std::string ylabels[3] = {"Acceleration (" + u + "/s#u2#d)", "Velocity (" + u + "/s)",
                                  "Displacement (" + u + ")"};
  const std::array<std::vector<double>, 3>* series[3] = {&acc, &vel, &dis};

  picture pic(png, 1400, 1000);
  page_title("Ground motion at " + point.label);

  // Three panels on one time axis, labelled on the lowest; the component
  // legend to the right of the top panel.
  const double top = 0.89, bottom = 0.08, gap = 0.065;
  const double h = (top - bottom - 2 * gap) / 3.0;
  for (int q = 0; q < 3; ++q) {
    axes ax;
    ax.x0 = 0.0;
    ax.x1 = static_cast<double>(n) * dt;
    symmetric_range(max_abs(*series[q]), ax.y0, ax.y1);
    std::vector<curve> cs;
    for (int c = 0; c < 3; ++c) cs.push_back({&t, &(*series[q])[c], first_component_colour + c});
    const double y1 = top - q * (h + gap);
    panel(0.10, 0.89, y1 - h, y1, ax, "Time (s)", ylabels[q].c_str(), nullptr, cs, q == 2);
    if (q == 0)
      legend({"x", "y", "z"},
             {first_component_colour, first_component_colour + 1, first_component_colour + 2},
             {1, 1, 1}, PL_POSITION_OUTSIDE | PL_POSITION_RIGHT | PL_POSITION_TOP, 0.01, -0.25,
             0.9);
  }
}

void plot_fourier(const std::filesystem::path& png, const std::vector<plot_point>& points,
                  const std::vector<double>& freq,
                  const std::vector<std::array<std::vector<double>, 3>>& amp,
                  const plot_units& units) {
  picture pic(png, 1600, 1100);
  page_title("Fourier amplitude of acceleration");

  const axes ax = log_log_axes(freq, amp);

  const std::string ylabel = "Amplitude (" + units.length + "/s)";
  std::vector<int> colours, styles;
  point_styles(points.size(), colours, styles);
  const double top = 0.89, bottom = 0.09, gap = 0.06;
  const double h = (top - bottom - 2 * gap) / 3.0;
  for (int c = 0; c < 3; ++c) {
    std::vector<curve> cs;
    for (std::size_t p = 0; p < points.size(); ++p)
      cs.push_back({&freq, &amp[p][c], colours[p], styles[p], 1.0});
    const double y1 = top - c * (h + gap);
    const std::string title = std::string(component_names[c]) + " component";
    panel(0.08, 0.64, y1 - h, y1, ax, "Frequency (Hz)", ylabel.c_str(), title.c_str(), cs, c == 2);
  }
  point_legend(points, colours, styles);
}

void plot_psa(const std::filesystem::path& png, const std::vector<plot_point>& points,
              const std::vector<double>& periods,
              const std::vector<std::array<std::vector<double>, 4>>& psa, const plot_units& units) {
  picture pic(png, 1700, 1100);
  page_title("Pseudo-spectral acceleration, 5 % damping");

  const axes ax = log_log_axes(periods, psa);

  const std::string ylabel = "PSA (" + units.length + "/s#u2#d)";
  std::vector<int> colours, styles;
  point_styles(points.size(), colours, styles);
  const char* titles[4] = {"x component", "y component", "z component", "RotD50 of x and y"};
  // 2 x 2 panels; the point legend to the right.
  const double lefts[2] = {0.08, 0.405}, w = 0.23;
  const double tops[2] = {0.89, 0.45}, h = 0.33;
  for (int c = 0; c < 4; ++c) {
    std::vector<curve> cs;
    for (std::size_t p = 0; p < points.size(); ++p)
      cs.push_back({&periods, &psa[p][c], colours[p], styles[p], 1.3});
    const double x0 = lefts[c % 2], y1 = tops[c / 2];
    panel(x0, x0 + w, y1 - h, y1, ax, "Period (s)", ylabel.c_str(), titles[c], cs);
  }
  point_legend(points, colours, styles);
}

}  // namespace varod::kvelplot
