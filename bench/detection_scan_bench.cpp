// Detection on a crowded host: IsInstalled with 100 000 template keys and 10 000 registered
// classes, none of them the product's, so that it reads every one; against one raw SQLite scan
// of the same rows through a connection of its own to the same profile.db.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <time.h>

#include <cstring>
#include <string>
#include <vector>

#include "arvos/database.h"
#include "arvos/host.h"
#include "bench/bench_support.h"
#include "boundary/host.h"
#include "installer/common/catalogue.h"
#include "installer/detection/detection.h"

namespace {

constexpr int kTemplateKeys = 100000;
constexpr int kClasses = 10000;
constexpr const char* kTemplatesApp = "ZL_Deskscape:Templates";
// Detection may cost this many times the raw scan at most.
constexpr double kGoal = 1.5;

// A statement of the raw connection, finalised at the end of its scope.
class RawStatement {
 public:
  RawStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~RawStatement() { sqlite3_finalize(stmt_); }
  RawStatement(const RawStatement&) = delete;
  RawStatement& operator=(const RawStatement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

  // Binds the texts as blobs (as the host stores names), steps once and resets.
  bool Insert(const std::string& a, const std::string& b, const std::string* c = nullptr) {
    sqlite3_bind_blob64(stmt_, 1, a.data(), a.size(), SQLITE_TRANSIENT);
    sqlite3_bind_blob64(stmt_, 2, b.data(), b.size(), SQLITE_TRANSIENT);
    if (c) sqlite3_bind_blob64(stmt_, 3, c->data(), c->size(), SQLITE_TRANSIENT);
    bool done = sqlite3_step(stmt_) == SQLITE_DONE;
    sqlite3_reset(stmt_);
    return done;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Writes the rows in one transaction (one sync, not one per row) on the host's own connection,
// then folds the journal into the database so that both readers find every row in one place.
bool FillCrowdedHost() {
  arvos::Database& db = arvos::TheHost().Db();
  arvos::Transaction t(db);
  if (!t.Ok()) return false;
  RawStatement key(db.Handle(), "INSERT INTO profile (app, key, value) VALUES (?1, ?2, ?3)");
  for (int i = 0; i < kTemplateKeys; ++i) {
    std::string handle = std::to_string(70000 + i);
    std::string value = handle + '\0';
    if (!key.Insert(kTemplatesApp, "OvNote" + std::to_string(i % 50) + ":" + handle, &value)) return false;
  }
  RawStatement cls(db.Handle(), "INSERT INTO shell_classes (name, module) VALUES (?1, ?2)");
  for (int i = 0; i < kClasses; ++i)
    if (!cls.Insert("OtherClass" + std::to_string(i), "OTHER")) return false;
  return t.Commit() && db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// Steps through every row of a query, reading each row's first column; the bytes read.
std::size_t StepThrough(sqlite3* db, const char* sql, const char* app) {
  RawStatement q(db, sql);
  if (app) sqlite3_bind_blob(q.get(), 1, app, static_cast<int>(std::strlen(app)), SQLITE_STATIC);
  std::size_t bytes = 0;
  while (sqlite3_step(q.get()) == SQLITE_ROW) {
    const void* data = sqlite3_column_blob(q.get(), 0);
    bytes += static_cast<std::size_t>(sqlite3_column_bytes(q.get(), 0)) + (data != nullptr);
  }
  return bytes;
}

// The raw scan: the template keys and the class names, each row once, in no particular order.
std::size_t RawScan(sqlite3* db) {
  return StepThrough(db, "SELECT key FROM profile WHERE app = ?1", kTemplatesApp) +
         StepThrough(db, "SELECT name FROM shell_classes", nullptr);
}

// The processor time this thread spends on the work, in seconds: both sides run on this thread
// and wait for nothing but the processor and the file cache, and on a shared machine the wall
// clock would also count the time other programs take the processor away.
template <typename Work>
double Seconds(Work&& work) {
  auto now = [] {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  };
  double start = now();
  work();
  return now() - start;
}

// Where detection's time goes, each part as the installer calls it through the host: the
// template list's size, the list itself (after its size, as the installer reads it), the
// classes (their size, then the records), and the walk of the list by the installer's own code.
struct Parts {
  std::vector<double> size, list, classes, walk, rawKeys, rawClasses;
};

void MeasureParts(sqlite3* raw, Parts* parts) {
  parts->rawKeys.push_back(Seconds([&] {
    benchmark::DoNotOptimize(StepThrough(raw, "SELECT key FROM profile WHERE app = ?1", kTemplatesApp));
  }));
  parts->rawClasses.push_back(Seconds([&] {
    benchmark::DoNotOptimize(StepThrough(raw, "SELECT name FROM shell_classes", nullptr));
  }));
  std::uint32_t size = 0;
  parts->size.push_back(Seconds([&] { ProfileQuerySize(UserProfile, kTemplatesApp, nullptr, &size); }));
  std::vector<char> list(size ? size : 1);
  std::uint32_t length = 0;
  parts->list.push_back(Seconds([&] {
    length = ProfileQueryString(UserProfile, kTemplatesApp, nullptr, nullptr, list.data(), size);
  }));
  parts->classes.push_back(Seconds([&] { benchmark::DoNotOptimize(AnyClassRegistered(ProductClassList)); }));
  std::uint32_t names = 0;
  parts->walk.push_back(Seconds([&] {
    WalkKeyNames(list.data(), length, [](const char* name, void* count) {
      if (TemplateKeyClassListed(name, ProductClassList)) ++*static_cast<std::uint32_t*>(count);
    }, &names);
  }));
  benchmark::DoNotOptimize(names);
}

// Detection and the raw scan alternate; each has run once before, so both read warm caches.
void IsInstalledOverRawScan(benchmark::State& state) {
  bench::TempRoot root;
  sqlite3* raw = nullptr;
  if (!FillCrowdedHost() ||
      sqlite3_open_v2((root.Path() + "/profile.db").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(raw);
    state.SkipWithError("cannot prepare the crowded host");
    return;
  }
  if (IsInstalled() || RawScan(raw) == 0) {
    sqlite3_close(raw);
    state.SkipWithError("the crowded host is not as meant");
    return;
  }
  std::vector<double> detection, scan;
  for (auto _ : state) {
    bool installed = false;
    double seconds = Seconds([&] { installed = IsInstalled(); });
    benchmark::DoNotOptimize(installed);
    detection.push_back(seconds);
    state.SetIterationTime(seconds);
    std::size_t bytes = 0;
    scan.push_back(Seconds([&] { bytes = RawScan(raw); }));
    benchmark::DoNotOptimize(bytes);
  }
  // What opening this host costs a process, most of it the integrity check of the whole file.
  std::vector<double> opens, checks;
  for (int i = 0; i < 3; ++i) {
    arvos::ResetHost();
    opens.push_back(Seconds([] { arvos::TheHost(); }));
    checks.push_back(Seconds([&] { StepThrough(raw, "PRAGMA quick_check", nullptr); }));
  }
  state.counters["host_open_ms"] = bench::Median(opens) * 1000;
  state.counters["quick_check_ms"] = bench::Median(checks) * 1000;
  Parts parts;
  for (int i = 0; i < 5; ++i) MeasureParts(raw, &parts);
  sqlite3_close(raw);
  state.counters["size_pass_ms"] = bench::Median(parts.size) * 1000;
  state.counters["list_pass_ms"] = bench::Median(parts.list) * 1000;
  state.counters["classes_ms"] = bench::Median(parts.classes) * 1000;
  state.counters["walk_ms"] = bench::Median(parts.walk) * 1000;
  state.counters["raw_keys_ms"] = bench::Median(parts.rawKeys) * 1000;
  state.counters["raw_classes_ms"] = bench::Median(parts.rawClasses) * 1000;
  double detectionMs = bench::Median(detection) * 1000, scanMs = bench::Median(scan) * 1000;
  state.counters["is_installed_ms"] = detectionMs;
  state.counters["raw_scan_ms"] = scanMs;
  state.counters["ratio"] = detectionMs / scanMs;
  state.counters["goal"] = kGoal;
  state.counters["met"] = detectionMs / scanMs <= kGoal ? 1 : 0;
}
BENCHMARK(IsInstalledOverRawScan)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
