// What a crowded desktop costs: hosts with one folder of N objects (bench/big_root.h), each
// figure at N beside its baseline measured in the same run.
// - ListingOverSqlite: each listing of the `arvos` command against the sqlite3 shell running the
//   same query on the same file, both to /dev/null through rusage-probe (wall time, peak memory).
// - ShellOperationAtScale: one shell operation as a person runs it (`arvos shell create`, `move`,
//   `delete`, `open`) on a host of N objects against the same on a host of 100.
// - InstallAtScale: an unattended installation into a host of N objects against one into a
//   host of 100, and the detection the installer runs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "arvos/host.h"
#include "bench/bench_support.h"
#include "bench/big_root.h"
#include "installer/detection/detection.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kSmallest = 100;
constexpr int kRuns = 3;

// Hosts made once a run for each size, removed at its end.
class Roots {
 public:
  ~Roots() {
    std::error_code ec;
    for (const auto& [n, path] : made_) fs::remove_all(path, ec);
  }
  // A host of `n` objects, with `n` profile keys beside them; with the product installed.
  const std::string& Get(std::uint64_t n, bool installed) {
    auto key = std::make_pair(n, installed);
    auto it = made_.find(key);
    if (it != made_.end()) return it->second;
    std::string pattern = (fs::temp_directory_path() / "arvos-scale-XXXXXX").string();
    std::string dir = ::mkdtemp(pattern.data()) ? pattern : "";
    bool ok = !dir.empty() && bench::MakeBigRoot(dir, n) && bench::AddProfileKeys(dir, "Notes", n);
    if (ok && installed) ok = bench::RunInstaller({dir, "0", ""}).status == 0;
    if (!ok) dir.clear();
    return made_[key] = dir;
  }

 private:
  std::map<std::pair<std::uint64_t, bool>, std::string> made_;
};

Roots& TheRoots() {
  static Roots roots;
  return roots;
}

// One row of a host's database, asked straight of the file.
std::string AskFile(const std::string& root, const char* sql) {
  sqlite3* db = nullptr;
  std::string answer;
  if (sqlite3_open_v2((root + "/profile.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
      answer = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return answer;
}

bench::Outcome Arvos(const std::string& root, std::vector<std::string> words) {
  words.insert(words.begin(), ARVOS_COMMAND);
  return bench::RunProgram(words, {root, "0", "", true});
}

// ---- Listings -------------------------------------------------------------------------------

struct Listing {
  const char* name;
  std::vector<std::string> words;
  std::vector<std::string> sqlite;  // the sqlite3 shell's options and query, after the file
};

const Listing kListings[] = {
    {"shell objects --json",
     {"shell", "objects", "--json"},
     {"-json", "SELECT o.handle, CAST(o.class AS TEXT) AS class, CAST(o.title AS TEXT) AS title, "
               "CAST(o.object_id AS TEXT) AS objectId, coalesce(CAST(f.object_id AS TEXT), o.location) AS location, "
               "CAST(o.setup AS TEXT) AS setup, o.open <> 0 AS open FROM shell_objects o "
               "LEFT JOIN shell_objects f ON f.handle = o.location ORDER BY o.handle"}},
    {"shell objects",
     {"shell", "objects"},
     {"-separator", "\t", "SELECT handle, class, title, object_id, location, setup, open FROM shell_objects ORDER BY handle"}},
    // The same walk: depth first from what lies in no folder, a look-up of what each object holds.
    {"shell tree",
     {"shell", "tree"},
     {"WITH RECURSIVE t(h, d) AS (SELECT handle, 0 FROM shell_objects WHERE location IS NULL OR location = 0 "
      "UNION ALL SELECT o.handle, t.d + 1 FROM shell_objects o JOIN t ON o.location = t.h ORDER BY 2 DESC) "
      "SELECT substr('                                ', 1, 2 * d) || o.title, o.object_id, o.class, o.handle "
      "FROM t JOIN shell_objects o ON o.handle = t.h"}},
    {"profile dump --json",
     {"profile", "dump", "--json"},
     {"-json", "SELECT CAST(app AS TEXT) AS app, CAST(key AS TEXT) AS key, CAST(value AS TEXT) AS value "
               "FROM profile ORDER BY app, id"}},
};

void ListingOverSqlite(benchmark::State& state) {
  const Listing& listing = kListings[state.range(0)];
  const auto n = static_cast<std::uint64_t>(state.range(1));
  state.SetLabel(listing.name);
  const std::string& root = TheRoots().Get(n, false);
  const std::string sqlite3 = testing_support::ProgramOnPath("sqlite3");
  if (root.empty() || sqlite3.empty()) {
    state.SkipWithError("no host root, or no sqlite3");
    return;
  }
  // Its options, the file, its query.
  std::vector<std::string> plain{sqlite3, "-batch", "-readonly"};
  plain.insert(plain.end(), listing.sqlite.begin(), listing.sqlite.end() - 1);
  plain.push_back(root + "/profile.db");
  plain.push_back(listing.sqlite.back());
  std::vector<double> ours, theirs, ratios, peak, theirPeak;
  for (auto _ : state) {
    bench::Outcome a = Arvos(root, listing.words);
    bench::Outcome b = bench::RunProgram(plain, {root, "0", "", true});
    if (a.status != 0 || b.status != 0) {
      state.SkipWithError("the listing or sqlite3 failed");
      return;
    }
    ours.push_back(a.seconds * 1000);
    theirs.push_back(b.seconds * 1000);
    ratios.push_back(a.seconds / b.seconds);
    peak.push_back(static_cast<double>(a.maxResidentKiB) / 1024);
    theirPeak.push_back(static_cast<double>(b.maxResidentKiB) / 1024);
    state.SetIterationTime(a.seconds);
  }
  const double ratio = bench::Median(ratios), peakMiB = *std::max_element(peak.begin(), peak.end());
  state.counters["n"] = static_cast<double>(state.range(0));
  state.counters["arvos_ms"] = bench::Median(ours);
  state.counters["sqlite_ms"] = bench::Median(theirs);
  state.counters["ratio"] = ratio;
  state.counters["peak_mib"] = peakMiB;
  state.counters["sqlite_peak_mib"] = *std::max_element(theirPeak.begin(), theirPeak.end());
  state.counters["goal"] = 1.5;
  state.counters["goal_mib"] = 16;
  // The time goal holds from 100 000 objects on; the memory goal at every size.
  state.counters["met"] = (n < 100000 || ratio <= 1.5) && peakMiB <= 16 ? 1 : 0;
}

void ListingSizes(benchmark::internal::Benchmark* b) {
  for (int listing = 0; listing < static_cast<int>(std::size(kListings)); ++listing)
    for (int n : {1000, 100000, 1000000}) b->Args({listing, n});
}
BENCHMARK(ListingOverSqlite)->Apply(ListingSizes)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);

// ---- Shell operations -----------------------------------------------------------------------

// The handle of an object of the host by its title, or its object id; "" when there is none.
std::string HandleTitled(const std::string& root, const std::string& title) {
  return AskFile(root, ("SELECT handle FROM shell_objects WHERE title = CAST('" + title +
                        "' AS BLOB) ORDER BY handle LIMIT 1").c_str());
}

// The operations a person runs, each the wall time of one `arvos` command; a move is there and
// back, so the host ends as it was, and a deletion deletes what the creation made.
struct Operations {
  double create = 0, move = 0, remove = 0, open = 0;
};

bool RunOperations(const std::string& root, Operations* took) {
  const std::string lunch = HandleTitled(root, "Lunch"), note = HandleTitled(root, "Note 50");
  if (lunch.empty() || note.empty()) return false;
  bench::Outcome made = Arvos(root, {"shell", "create", "--from", lunch, bench::kBigFolderId});
  const std::string created = AskFile(root, "SELECT max(handle) FROM shell_objects");
  bench::Outcome away = Arvos(root, {"shell", "move", note, "<DS_DESKTOP>"});
  bench::Outcome back = Arvos(root, {"shell", "move", note, bench::kBigFolderId});
  bench::Outcome gone = Arvos(root, {"shell", "delete", created});
  bench::Outcome opened = Arvos(root, {"shell", "open", "<OVANI_CALENDAR>"});
  for (const bench::Outcome* o : {&made, &away, &back, &gone, &opened})
    if (o->status != 0) return false;
  *took = {made.seconds * 1000, (away.seconds + back.seconds) * 500, gone.seconds * 1000, opened.seconds * 1000};
  return true;
}

// The writable roots of 100 objects and of the case's N, or the case skipped without them.
bool SmallAndBig(benchmark::State& state, std::string* small, std::string* big) {
  *small = TheRoots().Get(kSmallest, true);
  *big = TheRoots().Get(static_cast<std::uint64_t>(state.range(0)), true);
  if (!small->empty() && !big->empty()) return true;
  state.SkipWithError("no host root");
  return false;
}

void ShellOperationAtScale(benchmark::State& state) {
  std::string small, big;
  if (!SmallAndBig(state, &small, &big)) return;
  std::vector<Operations> atSmall, atBig;
  for (auto _ : state) {
    Operations s, b;
    if (!RunOperations(small, &s) || !RunOperations(big, &b)) {
      state.SkipWithError("an operation failed");
      return;
    }
    atSmall.push_back(s);
    atBig.push_back(b);
    state.SetIterationTime((b.create + b.move + b.remove + b.open) / 1000);
  }
  double worst = 0;
  auto report = [&](const char* name, double Operations::*field) {
    std::vector<double> small_, big_;
    for (const Operations& o : atSmall) small_.push_back(o.*field);
    for (const Operations& o : atBig) big_.push_back(o.*field);
    const double ratio = bench::Median(big_) / bench::Median(small_);
    state.counters[std::string(name) + "_ms"] = bench::Median(big_);
    state.counters[std::string(name) + "_at_100_ms"] = bench::Median(small_);
    state.counters[std::string(name) + "_ratio"] = ratio;
    worst = std::max(worst, ratio);
  };
  report("create", &Operations::create);
  report("move", &Operations::move);
  report("delete", &Operations::remove);
  report("open", &Operations::open);
  state.counters["n"] = static_cast<double>(state.range(0));
  state.counters["ratio"] = worst;
  state.counters["goal"] = 1.3;
  state.counters["met"] = worst <= 1.3 ? 1 : 0;
}
BENCHMARK(ShellOperationAtScale)->Arg(1000)->Arg(100000)->Arg(1000000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Setups timed together in a round: one takes a fraction of a millisecond.
constexpr int kSetUps = 20;

// A setup of one object, in this process, on a host of N objects against one of 100: the shell's
// own work without a program's start.
void SetUpAtScale(benchmark::State& state) {
  std::string small, big;
  if (!SmallAndBig(state, &small, &big)) return;
  auto setUp = [](const std::string& root, int round) {
    ::setenv("ARVOS_ROOT", root.c_str(), 1);
    arvos::ResetHost();
    arvos::Shell& shell = arvos::TheHost().Desktop();
    const auto note = static_cast<arvos::ObjectHandle>(std::stoul(HandleTitled(root, "Note 50")));
    shell.SetObjectData(note, "NOTE=" + std::to_string(round));  // the first is not counted: statements parsed
    bool ok = true;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSetUps; ++i) ok = shell.SetObjectData(note, "NOTE=" + std::to_string(round * kSetUps + i)) && ok;
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kSetUps;
    arvos::ResetHost();
    return ok ? ms : -1;
  };
  std::vector<double> atSmall, atBig;
  int round = 0;
  for (auto _ : state) {
    double s = setUp(small, ++round), b = setUp(big, round);
    if (s < 0 || b < 0) {
      state.SkipWithError("a setup failed");
      return;
    }
    atSmall.push_back(s);
    atBig.push_back(b);
    state.SetIterationTime(b / 1000);
  }
  const double ratio = bench::Median(atBig) / bench::Median(atSmall);
  state.counters["n"] = static_cast<double>(state.range(0));
  state.counters["setup_ms"] = bench::Median(atBig);
  state.counters["setup_at_100_ms"] = bench::Median(atSmall);
  state.counters["ratio"] = ratio;
  state.counters["goal"] = 1.3;
  state.counters["met"] = ratio <= 1.3 ? 1 : 0;
}
BENCHMARK(SetUpAtScale)->Arg(1000)->Arg(100000)->Arg(1000000)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// ---- Installation ---------------------------------------------------------------------------

// A fresh copy of a host of `n` objects without the product, for one installation.
std::string CopyOf(const std::string& root) {
  std::string copy = root + "-copy";
  std::error_code ec;
  fs::remove_all(copy, ec);
  fs::copy(root, copy, fs::copy_options::recursive, ec);
  fs::permissions(copy, fs::perms::owner_all, ec);
  // The copy's pages written out first: the installation's first sync of the database would
  // otherwise write the whole copied file.
  ::sync();
  return ec ? "" : copy;
}

void InstallAtScale(benchmark::State& state) {
  const auto n = static_cast<std::uint64_t>(state.range(0));
  const std::string& small = TheRoots().Get(kSmallest, false);
  const std::string& big = TheRoots().Get(n, false);
  std::vector<double> atSmall, atBig, detectSmall, detectBig;
  for (auto _ : state) {
    for (const std::string* root : {&small, &big}) {
      std::string copy = CopyOf(*root);
      bench::Outcome run = copy.empty() ? bench::Outcome{} : bench::RunInstaller({copy, "0", ""});
      if (run.status != 0) {
        state.SkipWithError("the installation failed");
        return;
      }
      (root == &small ? atSmall : atBig).push_back(run.seconds * 1000);
      ::setenv("ARVOS_ROOT", copy.c_str(), 1);
      arvos::ResetHost();
      auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(IsInstalled());
      (root == &small ? detectSmall : detectBig)
          .push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      arvos::ResetHost();
      std::error_code ec;
      fs::remove_all(copy, ec);
    }
    state.SetIterationTime(atBig.back() / 1000);
  }
  state.counters["n"] = static_cast<double>(state.range(0));
  state.counters["install_ms"] = bench::Median(atBig);
  state.counters["install_at_100_ms"] = bench::Median(atSmall);
  state.counters["ratio"] = bench::Median(atBig) / bench::Median(atSmall);
  state.counters["detect_ms"] = bench::Median(detectBig);
  state.counters["detect_at_100_ms"] = bench::Median(detectSmall);
}
BENCHMARK(InstallAtScale)->Arg(1000)->Arg(100000)->Arg(1000000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
