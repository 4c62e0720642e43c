#include "kvelplot/tables.h"

#include <cstdio>

namespace varod::kvelplot {

namespace {

// printf-style formatting into a std::string.
template <typename... Args>
std::string fmt(const char* format, Args... args) {
  char buf[128];
  const int n = std::snprintf(buf, sizeof buf, format, args...);
  return std::string(buf, static_cast<std::size_t>(n < 0 ? 0 : n));
}

std::string coordinates(const point_id& id) {
  if (!id.where) return ",,";
  return fmt("%.4f,%.4f,%.4f", id.where->x, id.where->y, id.where->z);
}

}  // namespace

std::string series_csv(const point_motion& pm, const std::string& L) {
  std::string out = "time (s),ax (" + L + "/s2),ay (" + L + "/s2),az (" + L + "/s2),vx (" + L +
                    "/s),vy (" + L + "/s),vz (" + L + "/s),dx (" + L + "),dy (" + L + "),dz (" + L +
                    ")\n";
  const std::size_t n = pm.acc[0].size();
  out.reserve(out.size() + n * 140);
  for (std::size_t m = 0; m < n; ++m) {
    out += fmt("%.6f", static_cast<double>(m) * pm.dt);
    for (const auto* q : {&pm.acc, &pm.vel, &pm.dis})
      for (int c = 0; c < 3; ++c) out += fmt(",%.6e", (*q)[c][m]);
    out += '\n';
  }
  return out;
}

std::string peaks_csv(const std::vector<point_id>& ids, const std::vector<const point_motion*>& pms,
                      const std::string& L) {
  std::string out = "point,X (m),Y (m),Z (m),component,PGA (" + L + "/s2),PGA time (s),PGV (" + L +
                    "/s),PGV time (s),PGD (" + L + "),PGD time (s),Arias intensity (" + L +
                    "/s),D5-95 (s),t5 (s),t95 (s)\n";
  static constexpr const char* component_names[] = {"x", "y", "z"};
  for (std::size_t p = 0; p < ids.size(); ++p) {
    for (int c = 0; c < 3; ++c) {
      const component_measures& m = pms[p]->measures[c];
      out += fmt("%d,", ids[p].number) + coordinates(ids[p]) + "," + component_names[c];
      out += fmt(",%.6e,%.4f,%.6e,%.4f,%.6e,%.4f", m.pga.value, m.pga.time, m.pgv.value, m.pgv.time,
                 m.pgd.value, m.pgd.time);
      out += fmt(",%.6e,%.4f,%.4f,%.4f\n", m.arias, m.duration.duration, m.duration.start,
                 m.duration.end);
    }
  }
  return out;
}

std::string psa_csv(const std::vector<point_id>& ids, const std::vector<const point_motion*>& pms,
                    const std::vector<double>& periods, const std::string& L) {
  std::string out = "point,period (s),PSA x (" + L + "/s2),PSA y (" + L + "/s2),PSA z (" + L +
                    "/s2),PSA RotD50 (" + L + "/s2)\n";
  for (std::size_t p = 0; p < ids.size(); ++p) {
    for (std::size_t i = 0; i < periods.size(); ++i) {
      const auto& s = pms[p]->psa;
      out += fmt("%d,%.6g,%.6e,%.6e,%.6e,%.6e\n", ids[p].number, periods[i], s[0][i], s[1][i],
                 s[2][i], s[3][i]);
    }
  }
  return out;
}

}  // namespace varod::kvelplot
