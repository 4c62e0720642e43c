#include "kvelplot/plots.h"

#include <plplot.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>

#include "kvelplot/output_files.h"
#include "motion/response_spectrum.h"

namespace varod::kvelplot {

namespace {

// ---- colours (cmap0 indices) ------------------------------------------------

constexpr int page_colour = 0;
constexpr int ink_colour = 1;
constexpr int grid_colour = 2;
constexpr int first_component_colour = 3;  // x, y, z at 3, 4, 5
constexpr int first_point_colour = 6;      // ten colours for points from 6
constexpr int point_colour_count = 10;
constexpr int p_wave_colour = 16;
constexpr int s_wave_colour = 17;
constexpr int band_edge_colour = 18;

struct rgb {
  int r, g, b;
};
// Page, ink, grid; x blue, y vermilion, z bluish green (distinct also for
// colour-blind readers); ten colours for points; the P and S marks and the
// edge of the band.
constexpr rgb palette[] = {{255, 255, 255}, {0, 0, 0},       {215, 215, 215}, {0, 90, 200},
                           {213, 94, 0},    {0, 150, 110},   {31, 119, 180},  {255, 127, 14},
                           {44, 160, 44},   {214, 39, 40},   {148, 103, 189}, {140, 86, 75},
                           {227, 119, 194}, {127, 127, 127}, {188, 189, 34},  {23, 190, 207},
                           {200, 30, 30},   {30, 60, 200},   {120, 120, 120}};
constexpr const char* component_names[] = {"x", "y", "z"};

// More points than colours: a continuous scale (dark blue to yellow) by
// distance or by number, with a colour bar.
constexpr int most_points_in_a_legend = 10;

// ---- one picture: a PLplot session on the PNG driver ------------------------

// Character heights relative to PLplot's default: labels, title, notes.
constexpr double text_size = 0.62;
constexpr double title_size = 0.95;
constexpr double notes_size = 0.55;

class picture {
 public:
  picture(std::FILE* out, int width, int height) {
    plsdev("pngcairo");
    plsfile(out);
    plspage(0.0, 0.0, width, height, 0, 0);
    plscmap0n(static_cast<int>(std::size(palette)));
    for (int i = 0; i < static_cast<int>(std::size(palette)); ++i)
      plscol0(i, palette[i].r, palette[i].g, palette[i].b);
    // The continuous scale: control points of a perceptually even ramp.
    const double at[] = {0.0, 0.25, 0.5, 0.75, 1.0};
    const double r[] = {68 / 255.0, 59 / 255.0, 33 / 255.0, 94 / 255.0, 253 / 255.0};
    const double g[] = {1 / 255.0, 82 / 255.0, 145 / 255.0, 201 / 255.0, 231 / 255.0};
    const double b[] = {84 / 255.0, 139 / 255.0, 140 / 255.0, 98 / 255.0, 37 / 255.0};
    plscmap1n(256);
    plscmap1l(1, 5, at, r, g, b, nullptr);
    plinit();
    pladv(0);
    plschr(0.0, text_size);
  }
  ~picture() { plend(); }
  picture(const picture&) = delete;
  picture& operator=(const picture&) = delete;
};

// The title at the top of the page and the notes below it.
void page_title(const std::string& title, const plot_notes& notes) {
  plvpor(0.0, 1.0, 0.0, 1.0);
  plwind(0.0, 1.0, 0.0, 1.0);
  plcol0(ink_colour);
  plschr(0.0, title_size);
  plmtex("t", -1.8, 0.5, 0.5, title.c_str());
  plschr(0.0, notes_size);
  plmtex("t", -5.0, 0.5, 0.5, notes.first.c_str());
  plmtex("t", -6.6, 0.5, 0.5, notes.second.c_str());
  plschr(0.0, text_size);
}

struct curve {
  const std::vector<double>* x;
  const std::vector<double>* y;
  int colour;          // cmap0 index, or -1 for the cmap1 value below
  double shade = 0.0;  // cmap1 position in [0, 1]
  double width = 1.2;
  std::size_t first = 0;  // the points drawn: [first, x->size())
};

struct axes {
  double x0, x1, y0, y1;  // window; in log10 units for a log axis
  bool xlog = false, ylog = false;
};

// Viewport (in fractions of the page), grid, curves, frame and labels.
void panel(double vx0, double vx1, double vy0, double vy1, const axes& ax,
           const std::string& xlabel, const std::string& ylabel, const std::string& title,
           const std::vector<curve>& curves, bool show_xlabel) {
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
    if (c.first >= n) continue;
    xs.clear();
    ys.clear();
    // Values at or below zero on a log axis go below the window and are clipped.
    for (std::size_t i = c.first; i < n; ++i) {
      const double xv = (*c.x)[i], yv = (*c.y)[i];
      xs.push_back(ax.xlog ? (xv > 0.0 ? std::log10(xv) : ax.x0 - 10.0) : xv);
      ys.push_back(ax.ylog ? (yv > 0.0 ? std::log10(yv) : ax.y0 - 10.0) : yv);
    }
    if (c.colour >= 0)
      plcol0(c.colour);
    else
      plcol1(c.shade);
    pllsty(1);
    plwidth(c.width);
    plline(static_cast<int>(xs.size()), xs.data(), ys.data());
  }

  plcol0(ink_colour);
  plwidth(1.0);
  xopt = std::string("bcst") + (show_xlabel ? "n" : "") + (ax.xlog ? "l" : "");
  yopt = std::string("bcnstv") + (ax.ylog ? "l" : "");
  plbox(xopt.c_str(), 0.0, 0, yopt.c_str(), 0.0, 0);
  if (!title.empty()) plmtex("t", 0.9, 0.5, 0.5, title.c_str());
  if (show_xlabel) plmtex("b", 3.0, 0.5, 0.5, xlabel.c_str());
  plmtex("l", 4.6, 0.5, 0.5, ylabel.c_str());
}

// A vertical dashed line at x across the current window, with a label above
// the frame when one is given.
void vertical_mark(double x, double y0, double y1, int colour, const std::string& label) {
  plcol0(colour);
  plwidth(1.0);
  pllsty(2);
  const double xs[2] = {x, x}, ys[2] = {y0, y1};
  plline(2, xs, ys);
  pllsty(1);
  if (!label.empty()) plptex(x, y1 - 0.08 * (y1 - y0), 0.0, 0.0, -0.3, label.c_str());
}

// A legend of coloured lines in the page rectangle [x0, x1] x [y0, y1].
void legend(const std::vector<std::string>& names, const std::vector<int>& colours, double x0,
            double y1, double text_scale) {
  plvpor(0.0, 1.0, 0.0, 1.0);
  plwind(0.0, 1.0, 0.0, 1.0);
  const int n = static_cast<int>(names.size());
  std::vector<const char*> text(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) text[i] = names[i].c_str();
  std::vector<int> opts(names.size(), PL_LEGEND_LINE), styles(names.size(), 1);
  std::vector<int> text_colours(names.size(), ink_colour);
  std::vector<double> widths(names.size(), 2.5);
  double w = 0.0, h = 0.0;
  pllegend(&w, &h, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX,
           PL_POSITION_SUBPAGE | PL_POSITION_INSIDE | PL_POSITION_LEFT | PL_POSITION_TOP, x0,
           1.0 - y1, 0.04, page_colour, ink_colour, 1, 0, 0, n, opts.data(), 1.0, text_scale, 1.8,
           0.0, text_colours.data(), text.data(), nullptr, nullptr, nullptr, nullptr,
           colours.data(), styles.data(), widths.data(), nullptr, nullptr, nullptr, nullptr);
}

// A vertical colour bar of the continuous scale in the page rectangle
// [x0, x1] x [y0, y1], from `low` to `high`, labelled on its right.
void colour_bar(double x0, double x1, double y0, double y1, double low, double high,
                const std::string& label) {
  if (!(high > low)) high = low + 1.0;
  plvpor(x0, x1, y0, y1);
  plwind(0.0, 1.0, low, high);
  constexpr int steps = 128;
  for (int i = 0; i < steps; ++i) {
    const double a = low + (high - low) * i / steps, b = low + (high - low) * (i + 1) / steps;
    const double xs[4] = {0.0, 1.0, 1.0, 0.0}, ys[4] = {a, a, b, b};
    plcol1((i + 0.5) / steps);
    plfill(4, xs, ys);
  }
  plcol0(ink_colour);
  plwidth(1.0);
  plbox("bc", 0.0, 0, "bcmstv", 0.0, 0);
  plmtex("r", 4.5, 0.5, 0.5, label.c_str());
}

// Colours of the points: ten distinct ones, or the continuous scale by
// distance (by number without distances) for more points.
struct point_colours {
  std::vector<int> colour;    // cmap0 index, or -1
  std::vector<double> shade;  // cmap1 position
  bool continuous = false;
  double low = 0.0, high = 0.0;
  std::string label;
};

point_colours colours_of(const std::vector<plot_point>& points) {
  point_colours pc;
  const std::size_t n = points.size();
  pc.continuous = n > static_cast<std::size_t>(most_points_in_a_legend);
  if (!pc.continuous) {
    for (std::size_t p = 0; p < n; ++p) {
      pc.colour.push_back(first_point_colour + static_cast<int>(p % point_colour_count));
      pc.shade.push_back(0.0);
    }
    return pc;
  }
  const bool by_distance = std::all_of(points.begin(), points.end(),
                                       [](const plot_point& p) { return p.distance.has_value(); });
  std::vector<double> v;
  for (std::size_t p = 0; p < n; ++p)
    v.push_back(by_distance ? *points[p].distance : static_cast<double>(p + 1));
  pc.low = *std::min_element(v.begin(), v.end());
  pc.high = *std::max_element(v.begin(), v.end());
  pc.label = by_distance ? "Rrup (km)" : "point";
  for (double x : v) {
    pc.colour.push_back(-1);
    pc.shade.push_back(pc.high > pc.low ? (x - pc.low) / (pc.high - pc.low) : 0.5);
  }
  return pc;
}

// The legend or colour bar of the points in the page rectangle right of the
// panels, starting at x0 and ending at the top y1.
void point_key(const std::vector<plot_point>& points, const point_colours& pc, double x0, double y0,
               double y1) {
  if (pc.continuous) {
    colour_bar(x0 + 0.02, x0 + 0.045, y0, y1, pc.low, pc.high, pc.label);
    return;
  }
  std::vector<std::string> names;
  names.reserve(points.size());
  for (const auto& p : points) names.push_back(p.label);
  legend(names, pc.colour, x0, y1, 0.6);
}

double max_abs(const std::vector<double>& v) {
  double m = 0.0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// Symmetric linear range around zero with 8 % headroom; never empty.
void symmetric_range(double peak, double& y0, double& y1) {
  const double m = peak > 0.0 ? 1.08 * peak : 1.0;
  y0 = -m;
  y1 = m;
}

// Decades (log10) that hold the positive values of the curves, spanning at
// most `decades` below the largest.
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

std::vector<double> scaled(const std::vector<double>& v, double factor) {
  std::vector<double> out(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = v[i] * factor;
  return out;
}

// The N curves of every point, scaled by factor, with the values below
// index `first` (outside the window) set to zero.
template <std::size_t N>
std::vector<std::array<std::vector<double>, N>> scaled_sets(
    const std::vector<std::array<std::vector<double>, N>>& sets, double factor,
    std::size_t first = 0) {
  std::vector<std::array<std::vector<double>, N>> shown;
  for (const auto& a : sets) {
    std::array<std::vector<double>, N> s;
    for (std::size_t c = 0; c < N; ++c) {
      s[c] = scaled(a[c], factor);
      for (std::size_t i = 0; i < first && i < s[c].size(); ++i) s[c][i] = 0.0;
    }
    shown.push_back(std::move(s));
  }
  return shown;
}

template <std::size_t N>
std::vector<const std::vector<double>*> every_curve(
    const std::vector<std::array<std::vector<double>, N>>& sets) {
  std::vector<const std::vector<double>*> all;
  for (const auto& a : sets)
    for (const auto& v : a) all.push_back(&v);
  return all;
}

// Log-log axes whose x window runs from front to back (positive), half a
// decade each side of a single abscissa.
axes log_axes(double front, double back) {
  axes ax;
  ax.xlog = ax.ylog = true;
  ax.x0 = std::log10(front);
  ax.x1 = std::log10(back);
  if (ax.x1 <= ax.x0) {
    ax.x0 -= 0.5;
    ax.x1 += 0.5;
  }
  return ax;
}

// ---- PLplot errors in the drawing process -----------------------------------

bool plplot_aborted = false;

// The processor time (s) a drawing process may take.
constexpr rlim_t drawing_cpu_seconds = 30;

void say(const char* a, const char* b) {
  [[maybe_unused]] ssize_t n = ::write(2, a, std::strlen(a));
  n = ::write(2, b, std::strlen(b));
  n = ::write(2, "\n", 1);
}

extern "C" int on_plplot_exit(const char* message) {
  say("kvelplot: PLplot: ", message);
  ::_exit(3);
}

extern "C" void on_plplot_abort(const char* message) {
  say("kvelplot: PLplot: ", message);
  plplot_aborted = true;
}

}  // namespace

length_scale readable_length(double peak_metres) {
  static const length_scale ladder[] = {
      {"m", 1.0}, {"cm", 1e-2}, {"mm", 1e-3}, {"µm", 1e-6}, {"nm", 1e-9}};
  if (!(peak_metres > 0.0)) return ladder[0];
  for (const length_scale& s : ladder)
    if (peak_metres / s.metres >= 1.0) return s;
  return ladder[std::size(ladder) - 1];
}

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

drawing_processes::drawing_processes(int at_once) : at_once_(std::max(1, at_once)) {}

drawing_processes::~drawing_processes() {
  while (!running_.empty()) wait_one();
}

void drawing_processes::start(int fd, const std::string& name,
                              const std::function<void(std::FILE*)>& draw) {
  while (static_cast<int>(running_.size()) >= at_once_) wait_one();
  std::fflush(stdout);
  std::fflush(stderr);
  std::FILE* messages = std::tmpfile();
  if (messages == nullptr)
    throw output_error(name + ": cannot start drawing the picture: " + std::strerror(errno));
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::fclose(messages);
    throw output_error(name + ": cannot start drawing the picture: " + std::strerror(errno));
  }
  if (pid == 0) {
    // The drawing process: it leaves the temporaries to the main process and
    // its messages to a file the main process reads.
    ::dup2(::fileno(messages), 2);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT}) ::signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    plsexit(on_plplot_exit);
    plsabort(on_plplot_abort);
    // A picture takes a second or two of processor time. Short of memory,
    // the font library has been seen to spin in a wait that never ends: the
    // processor-time limit ends such a drawing, and kvelplot reports it.
    const rlimit cpu{drawing_cpu_seconds, drawing_cpu_seconds + 10};
    ::setrlimit(RLIMIT_CPU, &cpu);
    std::FILE* out = ::fdopen(fd, "wb");
    if (out == nullptr) ::_exit(4);
    try {
      draw(out);  // the picture closes `out` at its end
    } catch (...) {
      ::_exit(5);
    }
    ::_exit(plplot_aborted ? 6 : 0);
  }
  running_.push_back({pid, name, messages});
}

void drawing_processes::wait_one() {
  int status = 0;
  pid_t pid;
  while ((pid = ::waitpid(-1, &status, 0)) < 0 && errno == EINTR) {
  }
  if (pid < 0) {
    if (failure_.empty())
      failure_ = "lost the drawing processes: " + std::string(std::strerror(errno));
    for (const running& r : running_) std::fclose(r.messages);
    running_.clear();
    return;
  }
  for (auto it = running_.begin(); it != running_.end(); ++it) {
    if (it->pid != pid) continue;
    const bool failed = WIFSIGNALED(status) || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    if (failed && failure_.empty()) {
      failure_ = it->name + ": the picture could not be drawn";
      if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
        failure_ +=
            " (no end after " + std::to_string(drawing_cpu_seconds) + " s of processor time)";
      } else if (WIFSIGNALED(status)) {
        failure_ += " (signal " + std::to_string(WTERMSIG(status)) + ")";
      }
      // The first line the drawing process wrote says why.
      std::rewind(it->messages);
      char line[300];
      while (std::fgets(line, sizeof line, it->messages) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text.find_first_not_of(" *") == std::string::npos) continue;
        failure_ += ": " + text;
        break;
      }
    }
    std::fclose(it->messages);
    running_.erase(it);
    return;
  }
}

void drawing_processes::finish() {
  while (!running_.empty()) wait_one();
  if (!failure_.empty()) throw output_error(failure_);
}

void plot_motion(std::FILE* out, const plot_point& point, const plot_notes& notes, double dt,
                 const std::array<std::vector<double>, 3>& acc,
                 const std::array<std::vector<double>, 3>& vel,
                 const std::array<std::vector<double>, 3>& dis, double metres_per_unit,
                 const std::optional<motion::arrivals>& arrivals) {
  const std::size_t n = acc[0].size();
  std::vector<double> t(n);
  for (std::size_t m = 0; m < n; ++m) t[m] = static_cast<double>(m) * dt;
  const std::array<std::vector<double>, 3>* quantity[3] = {&acc, &vel, &dis};
  const char* quantity_name[3] = {"Acceleration", "Velocity", "Displacement"};
  const char* per_time[3] = {"/s#u2#d", "/s", ""};

  picture pic(out, 1650, 1150);
  page_title("Ground motion at " + point.label, notes);

  // Three columns (the quantities) of three panels (x, y, z) on one time
  // axis, labelled on the lowest; each panel in a unit that suits it.
  const double left = 0.065, right = 0.975, col_gap = 0.07;
  const double col_w = (right - left - 2 * col_gap) / 3.0;
  const double top = 0.855, bottom = 0.07, row_gap = 0.03;
  const double row_h = (top - bottom - 2 * row_gap) / 3.0;
  for (int q = 0; q < 3; ++q) {
    const double x0 = left + q * (col_w + col_gap);
    for (int c = 0; c < 3; ++c) {
      const std::vector<double>& v = (*quantity[q])[c];
      const length_scale unit = readable_length(max_abs(v) * metres_per_unit);
      const std::vector<double> shown = scaled(v, metres_per_unit / unit.metres);
      axes ax{0.0, static_cast<double>(n) * dt, 0.0, 0.0};
      symmetric_range(max_abs(shown), ax.y0, ax.y1);
      const double y1 = top - c * (row_h + row_gap);
      const std::string ylabel =
          std::string(component_names[c]) + " (" + unit.name + per_time[q] + ")";
      panel(x0, x0 + col_w, y1 - row_h, y1, ax, "Time (s)", ylabel,
            c == 0 ? std::string(quantity_name[q]) : std::string(),
            {{&t, &shown, first_component_colour + c, 0.0, 1.0}}, c == 2);
      if (arrivals) {
        const bool label = c == 0 && q == 0;
        if (arrivals->first_p <= ax.x1)
          vertical_mark(arrivals->first_p, ax.y0, ax.y1, p_wave_colour, label ? "P" : "");
        if (arrivals->first_s <= ax.x1)
          vertical_mark(arrivals->first_s, ax.y0, ax.y1, s_wave_colour, label ? "S" : "");
      }
    }
  }
}

void plot_fourier(std::FILE* out, const std::vector<plot_point>& points, const plot_notes& notes,
                  const std::vector<double>& freq,
                  const std::vector<std::array<std::vector<double>, 4>>& amp,
                  double metres_per_unit) {
  picture pic(out, 1650, 1150);
  page_title("Fourier amplitude of acceleration, smoothed (Konno-Ohmachi, b = 40)", notes);

  double peak = 0.0;
  for (const auto& a : amp)
    for (const auto& v : a) peak = std::max(peak, max_abs(v));
  const length_scale unit = readable_length(peak * metres_per_unit);
  const auto shown = scaled_sets(amp, metres_per_unit / unit.metres);
  axes ax = log_axes(freq.front(), freq.back());
  log_range(every_curve(shown), 5.0, ax.y0, ax.y1);

  const point_colours pc = colours_of(points);
  const std::string ylabel = "Amplitude (" + unit.name + "/s)";
  const char* titles[4] = {"x", "y", "z", "EAS of x and y"};
  const double lefts[2] = {0.07, 0.43}, w = 0.29;
  const double tops[2] = {0.855, 0.43}, h = 0.325;
  for (int c = 0; c < 4; ++c) {
    std::vector<curve> cs;
    for (std::size_t p = 0; p < points.size(); ++p)
      cs.push_back({&freq, &shown[p][c], pc.colour[p], pc.shade[p], 1.1});
    const double x0 = lefts[c % 2], y1 = tops[c / 2];
    panel(x0, x0 + w, y1 - h, y1, ax, "Frequency (Hz)", ylabel, titles[c], cs, true);
  }
  point_key(points, pc, 0.77, 0.43, 0.855);
}

void plot_psa(std::FILE* out, const std::vector<plot_point>& points, const plot_notes& notes,
              const std::vector<double>& periods, double dt, double damping,
              const std::vector<std::array<std::vector<double>, 5>>& psa, double metres_per_unit) {
  picture pic(out, 1750, 1150);
  std::ostringstream title;
  title << "Pseudo-spectral acceleration, " << 100.0 * damping << " % damping";
  page_title(title.str(), notes);

  // The periods in the band: at least two samples.
  std::size_t first = 0;
  while (first < periods.size() && motion::beyond_band(periods[first], dt)) ++first;

  double peak = 0.0;
  for (const auto& a : psa)
    for (const auto& v : a)
      for (std::size_t i = first; i < v.size(); ++i) peak = std::max(peak, std::fabs(v[i]));
  const length_scale unit = readable_length(peak * metres_per_unit);
  const auto shown = scaled_sets(psa, metres_per_unit / unit.metres, first);
  axes ax = log_axes(periods.front(), periods.back());
  log_range(every_curve(shown), 4.0, ax.y0, ax.y1);

  const point_colours pc = colours_of(points);
  const std::string ylabel = "PSA (" + unit.name + "/s#u2#d)";
  const char* titles[5] = {"x", "y", "z", "RotD50 of x and y", "RotD100 of x and y"};
  // Three panels in the top row, two below; the key in the sixth place.
  const double lefts[3] = {0.06, 0.385, 0.71}, w = 0.255;
  const double tops[2] = {0.855, 0.43}, h = 0.325;
  for (int c = 0; c < 5; ++c) {
    std::vector<curve> cs;
    for (std::size_t p = 0; p < points.size(); ++p)
      cs.push_back({&periods, &shown[p][c], pc.colour[p], pc.shade[p], 1.3, first});
    const double x0 = lefts[c % 3], y1 = tops[c / 3];
    panel(x0, x0 + w, y1 - h, y1, ax, "Period (s)", ylabel, titles[c], cs, true);
    if (first > 0) {
      const double edge = std::log10(2.0 * dt);
      if (edge > ax.x0 && edge < ax.x1)
        vertical_mark(edge, ax.y0, ax.y1, band_edge_colour, c == 0 ? "2 dt" : "");
    }
  }
  point_key(points, pc, 0.71, 0.105, 0.43);
}

}  // namespace varod::kvelplot
