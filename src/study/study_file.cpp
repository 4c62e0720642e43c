/*
 * Turns a TOML study file into a study value. read_study parses the file and refuses unknown keys
 * at every level. Each key is read through one checker, which turns a wrong type or range into a
 * study_error naming the file, line and key. Defaults are filled in for what is absent. Scenario
 * tables go through read_scenario, and the [collect] table through read_collect, which overwrites
 * only the settings it finds.
 */
#include "study/study_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "motion/response_spectrum.h"
#include "study/seeds.h"

namespace varod::study {

namespace {

// Messages name the file, the line and the key: "study.toml:7: key 'seed': ...".
class checker {
 public:
  explicit checker(std::string file) : file_(std::move(file)) {}

  // Marked [[noreturn]] so that the typed readers below can end with a call to it instead of a
  // return.
  [[noreturn]] void fail(const toml::node* n, const std::string& key,
                         const std::string& why) const {
    std::string where = file_;
    if (n != nullptr && n->source().begin.line > 0)
      where += ":" + std::to_string(n->source().begin.line);
    throw study_error(where + ": key '" + key + "': " + why);
  }

  // Refuses keys that the table cannot hold (a misspelt key is an error, not
  // a silent default).
  void known_keys(const toml::table& t, const std::string& prefix,
                  std::initializer_list<std::string_view> keys) const {
    for (const auto& [k, v] : t) {
      if (std::find(keys.begin(), keys.end(), k.str()) == keys.end()) {
        // The unknown key's own node is passed, so the message carries that key's line; the prefix
        // makes nested keys read as "collect.damping".
        fail(&v, prefix + std::string(k.str()), "unknown key");
      }
    }
  }

  const toml::node* required(const toml::table& t, const std::string& key,
                             const std::string& name) const {
    const toml::node* n = t.get(key);
    // There is no node to take a line from, so the message names only the file, as in "s.toml: key
    // 'seed' is missing".
    if (n == nullptr) throw study_error(file_ + ": key '" + name + "' is missing");
    return n;
  }

  double number(const toml::node* n, const std::string& key) const {
    // A TOML integer is also accepted as a number, so "rupture_velocity = 3000" reads as 3000.0;
    // only a float needs the finiteness check.
    if (auto i = n->value_exact<std::int64_t>()) return static_cast<double>(*i);
    if (auto d = n->value_exact<double>()) {
      if (!std::isfinite(*d)) fail(n, key, "must be a finite number");
      return *d;
    }
    fail(n, key, "must be a number");
  }

  std::int64_t integer(const toml::node* n, const std::string& key) const {
    if (auto i = n->value_exact<std::int64_t>()) return *i;
    fail(n, key, "must be an integer");
  }

  std::string text(const toml::node* n, const std::string& key) const {
    if (auto s = n->value_exact<std::string>()) return *s;
    fail(n, key, "must be a text in quotes");
  }

  bool boolean(const toml::node* n, const std::string& key) const {
    if (auto b = n->value_exact<bool>()) return *b;
    fail(n, key, "must be true or false");
  }

  double positive(const toml::node* n, const std::string& key) const {
    const double v = number(n, key);
    // Zero and negatives fail alike; NaN cannot arrive here, because number refuses non-finite
    // values.
    if (!(v > 0)) fail(n, key, "must be > 0");
    return v;
  }

  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

scenario read_scenario(const checker& c, const toml::table& t, const std::string& prefix) {
  c.known_keys(t, prefix,
               {"name", "hypocentre", "stress_drop_factor", "rupture_velocity", "fphs", "niter"});
  scenario s;
  const toml::node* name = c.required(t, "name", prefix + "name");
  s.name = c.text(name, prefix + "name");
  if (!valid_name(s.name)) {
    c.fail(name, prefix + "name", "\"" + s.name + "\" must be letters, digits, '-', '_' or '.'");
  }
  if (const toml::node* n = t.get("hypocentre")) {
    const toml::array* a = n->as_array();
    // The size is checked before any element is read, so get(k) for k below 3 always finds a node;
    // each element may be an integer or a float.
    if (a == nullptr || a->size() != 3) c.fail(n, prefix + "hypocentre", "must be [x, y, z] in m");
    std::array<double, 3> h{};
    for (std::size_t k = 0; k < 3; ++k) h[k] = c.number(a->get(k), prefix + "hypocentre");
    s.hypocentre = h;
  }
  if (const toml::node* n = t.get("stress_drop_factor")) {
    s.stress_drop_factor = c.positive(n, prefix + "stress_drop_factor");
  }
  if (const toml::node* n = t.get("rupture_velocity")) {
    s.rupture_velocity = c.positive(n, prefix + "rupture_velocity");
  }
  if (const toml::node* n = t.get("fphs")) s.fphs = c.number(n, prefix + "fphs");
  if (const toml::node* n = t.get("niter")) {
    const std::int64_t v = c.integer(n, prefix + "niter");
    // The type check comes first, so 2.5 fails as "must be an integer" and 1001 as "must be 0 to
    // 1000".
    if (v < 0 || v > 1000) c.fail(n, prefix + "niter", "must be 0 to 1000");
    s.niter = static_cast<int>(v);
  }
  return s;
}

void read_collect(const checker& c, const toml::table& t, collect_settings& out) {
  c.known_keys(t, "collect.",
               {"periods", "damping", "lowcut", "highcut", "order", "free_surface_factor"});
  if (const toml::node* n = t.get("periods")) {
    const toml::array* a = n->as_array();
    if (a == nullptr || a->empty()) c.fail(n, "collect.periods", "must be a list of periods in s");
    // The default periods that read_study put here are dropped only when periods are given, so a
    // [collect] table without them keeps the standard periods.
    out.periods.clear();
    for (const toml::node& p : *a) {
      const double v = c.positive(&p, "collect.periods");
      // The order must be strictly ascending: [1, 0.5] and a repeated period both fail at the
      // element that breaks it.
      if (!out.periods.empty() && v <= out.periods.back()) {
        c.fail(&p, "collect.periods", "must be ascending");
      }
      out.periods.push_back(v);
    }
  }
  if (const toml::node* n = t.get("damping")) {
    out.damping = c.number(n, "collect.damping");
    if (!(out.damping > 0 && out.damping < 1))
      c.fail(n, "collect.damping", "must be between 0 and 1");
  }
  if (const toml::node* n = t.get("lowcut")) out.lowcut = c.positive(n, "collect.lowcut");
  if (const toml::node* n = t.get("highcut")) out.highcut = c.positive(n, "collect.highcut");
  // Checked only after both values are read, and only when both are given; the error points at the
  // highcut line.
  if (out.lowcut && out.highcut && *out.lowcut >= *out.highcut) {
    c.fail(t.get("highcut"), "collect.highcut", "must be above collect.lowcut");
  }
  if (const toml::node* n = t.get("order")) {
    const std::int64_t v = c.integer(n, "collect.order");
    if (v < 1 || v > 12) c.fail(n, "collect.order", "must be 1 to 12");
    out.order = static_cast<int>(v);
  }
  if (const toml::node* n = t.get("free_surface_factor")) {
    out.free_surface_factor = c.positive(n, "collect.free_surface_factor");
  }
}

}  // namespace

bool valid_name(const std::string& name) {
  // The length and leading-dot rules come before the character test; "a b" fails on its space and
  // ".x" on its first character.
  if (name.empty() || name.front() == '.' || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           ch == '-' || ch == '_' || ch == '.';
  });
}

std::vector<double> standard_periods() { return motion::standard_periods(); }

study read_study(const std::filesystem::path& file) {
  const checker c(file.string());
  toml::table root;
  try {
    // A parse error becomes a study_error with the same file-and-line prefix as the checks below,
    // so callers catch a single type.
    root = toml::parse_file(file.string());
  } catch (const toml::parse_error& e) {
    std::string where = file.string();
    if (e.source().begin.line > 0) where += ":" + std::to_string(e.source().begin.line);
    throw study_error(where + ": " + std::string(e.description()));
  }
  c.known_keys(root, "",
               {"control", "stations", "realisations", "seed", "folder", "points_per_run",
                "diagnostics", "scenario", "collect", "model"});

  study s;
  s.file = file;
  const std::filesystem::path here = file.parent_path();
  // Paths are joined to the study file's folder; under std::filesystem's operator/, an absolute
  // path written in the file replaces that folder.
  s.control = here / c.text(c.required(root, "control", "control"), "control");
  s.stations = here / c.text(c.required(root, "stations", "stations"), "stations");

  const toml::node* n = c.required(root, "realisations", "realisations");
  const std::int64_t r = c.integer(n, "realisations");
  if (r < 1 || r > 100000) c.fail(n, "realisations", "must be 1 to 100000");
  s.realisations = static_cast<int>(r);

  n = c.required(root, "seed", "seed");
  s.seed = c.integer(n, "seed");
  if (s.seed < kMinStudySeed || s.seed > kMaxStudySeed) {
    c.fail(n, "seed",
           "must be " + std::to_string(kMinStudySeed) + " to " + std::to_string(kMaxStudySeed));
  }

  // n is reused for each optional key; a null result means the key is absent, and the default in s
  // stays.
  if ((n = root.get("folder"))) {
    const std::string f = c.text(n, "folder");
    if (f.empty()) c.fail(n, "folder", "must not be empty");
    s.folder = here / f;
  } else {
    // With no folder key, "quake.toml" gives the folder "quake" beside the file.
    s.folder = here / file.stem();
  }
  if ((n = root.get("points_per_run"))) {
    const std::int64_t p = c.integer(n, "points_per_run");
    if (p < 1 || p > 51) c.fail(n, "points_per_run", "must be 1 to 51");
    s.points_per_run = static_cast<int>(p);
  }
  if ((n = root.get("diagnostics"))) s.diagnostics = c.boolean(n, "diagnostics");

  if ((n = root.get("scenario"))) {
    const toml::array* a = n->as_array();
    if (a == nullptr || !a->is_array_of_tables()) {
      c.fail(n, "scenario", "must be tables [[scenario]]");
    }
    std::set<std::string> names;
    // The prefix is one-based, so the keys of the second table read as "scenario[2].name".
    for (std::size_t k = 0; k < a->size(); ++k) {
      const toml::table& t = *a->get(k)->as_table();
      const std::string prefix = "scenario[" + std::to_string(k + 1) + "].";
      s.scenarios.push_back(read_scenario(c, t, prefix));
      // A repeated name fails at the second table's name line, after that scenario has already
      // been read and checked.
      if (!names.insert(s.scenarios.back().name).second) {
        c.fail(t.get("name"), prefix + "name", "\"" + s.scenarios.back().name + "\" is used twice");
      }
    }
  }
  // With no [[scenario]] tables, a single scenario "base" changes nothing in the control file, so
  // every study has at least one scenario.
  if (s.scenarios.empty()) s.scenarios.push_back(scenario{"base", {}, {}, {}, {}, {}});

  s.collect.periods = standard_periods();
  if ((n = root.get("collect"))) {
    if (!n->is_table()) c.fail(n, "collect", "must be a table [collect]");
    read_collect(c, *n->as_table(), s.collect);
  }
  if ((n = root.get("model"))) {
    if (!n->is_table()) c.fail(n, "model", "must be a table [model]");
    const toml::table& t = *n->as_table();
    c.known_keys(t, "model.", {"vs30"});
    // The value is stored in collect_settings, although its key sits under [model].
    if (const toml::node* v = t.get("vs30")) s.collect.vs30 = c.positive(v, "model.vs30");
  }
  return s;
}

}  // namespace varod::study
