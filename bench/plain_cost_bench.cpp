// The installer against a plain program: the same synced file copies and the same synced SQLite
// transactions (WAL, synchronous FULL), made by plain-install straight through SQLite and the
// file calls, with no host code at all. Both are started and timed the same way, from outside;
// the ratio is the median of the pairs' ratios. What the plain program does is read from a traced
// installation and the database it left: every call that changed something becomes one
// transaction writing the rows it wrote.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "arvos/host.h"
#include "bench/bench_support.h"

namespace {

// A byte string as an SQL blob literal, or NULL: the host stores every text as a blob.
std::string Blob(const std::optional<std::string>& bytes) {
  if (!bytes) return "NULL";
  std::string literal = "X'";
  char hex[3];
  for (unsigned char c : *bytes) {
    std::snprintf(hex, sizeof hex, "%02X", c);
    literal += hex;
  }
  return literal + "'";
}

std::optional<std::string> Column(sqlite3_stmt* stmt, int column) {
  if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return std::nullopt;
  const char* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  return std::string(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// An object's row, its texts as SQL literals.
struct ObjectRow {
  std::string className, title, objectId, location, setup;
  bool open = false;

  std::string Insert(std::int64_t handle) const {
    return "INSERT INTO shell_objects (handle, class, title, object_id, location, setup, open) VALUES (" +
           std::to_string(handle) + ", " + className + ", " + title + ", " + objectId + ", " + location + ", " +
           setup + ", " + (open ? "1" : "0") + ");";
  }
  std::string Update(std::int64_t handle) const {
    return "UPDATE shell_objects SET title = " + title + ", object_id = " + objectId + ", setup = " + setup +
           ", open = " + (open ? "1" : "0") + " WHERE handle = " + std::to_string(handle) + ";";
  }
};

// The rows an installation left, as SQL that writes them again.
struct Rows {
  std::map<std::string, std::string> classes;  // name -> its upsert
  std::map<std::int64_t, ObjectRow> objects;    // handle -> its row
  // Profile rows the installation added, in the order they were written: the writing handle
  // (for a location or template record, the object it records; else 0) and the upsert.
  std::vector<std::pair<std::int64_t, std::string>> profile;
};

std::string ProfileUpsert(const std::string& app, const std::string& key, const std::string& value) {
  return "INSERT INTO profile (app, key, value) VALUES (" + Blob(app) + ", " + Blob(key) + ", " + Blob(value) +
         ") ON CONFLICT (app, key) DO UPDATE SET value = excluded.value;";
}

// The handle a location or template record names: its value is the handle in decimal.
std::int64_t RecordedHandle(const std::string& app, const std::string& value) {
  if (app != "ZL_Deskscape:Location" && app != "ZL_Deskscape:Templates") return 0;
  return std::strtoll(value.c_str(), nullptr, 10);
}

std::int64_t MaxProfileId(const std::string& database) {
  sqlite3* db = nullptr;
  std::int64_t id = 0;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT coalesce(max(id), 0) FROM profile", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    id = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return id;
}

Rows ReadRows(const std::string& database, std::int64_t profileIdBefore) {
  Rows rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return rows;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT name, module FROM shell_classes", -1, &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW)
    rows.classes[*Column(stmt, 0)] = "INSERT INTO shell_classes (name, module) VALUES (" + Blob(Column(stmt, 0)) +
                                     ", " + Blob(Column(stmt, 1)) +
                                     ") ON CONFLICT (name) DO UPDATE SET module = excluded.module;";
  sqlite3_finalize(stmt);
  sqlite3_prepare_v2(db, "SELECT handle, class, title, object_id, location, setup, open FROM shell_objects", -1,
                     &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::int64_t handle = sqlite3_column_int64(stmt, 0);
    std::string location = sqlite3_column_type(stmt, 4) == SQLITE_NULL ? "NULL" : std::to_string(sqlite3_column_int64(stmt, 4));
    rows.objects[handle] = {Blob(Column(stmt, 1)), Blob(Column(stmt, 2)), Blob(Column(stmt, 3)), location,
                            Blob(Column(stmt, 5)), sqlite3_column_int64(stmt, 6) != 0};
  }
  sqlite3_finalize(stmt);
  sqlite3_prepare_v2(db, "SELECT app, key, value FROM profile WHERE id > ?1 ORDER BY id", -1, &stmt, nullptr);
  sqlite3_bind_int64(stmt, 1, profileIdBefore);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::string app = *Column(stmt, 0), key = *Column(stmt, 1), value = *Column(stmt, 2);
    rows.profile.emplace_back(RecordedHandle(app, value), ProfileUpsert(app, key, value));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

// The plain program's script and what it holds.
struct PlainScript {
  std::vector<std::string> lines;
  int copies = 0;
  int transactions = 0;
};

// The setup text without its OPEN pairs, and whether it had one: OPEN is an action, which the
// shell records as the object's open flag.
std::pair<std::string, bool> WithoutOpen(const std::string& setup) {
  std::string kept;
  bool open = false;
  for (std::size_t start = 0; start < setup.size();) {
    std::size_t end = std::min(setup.find(';', start), setup.size());
    std::string pair = setup.substr(start, end - start);
    if (pair.rfind("OPEN=", 0) == 0) open = true;
    else if (!pair.empty()) kept += (kept.empty() ? "" : ";") + pair;
    start = end + 1;
  }
  return {kept, open};
}

// One transaction for each call that changed the database, in the trace's order; the profile
// rows go with the object they record, and a row the product's class hooks wrote (naming no
// object) with the transaction before it, where its hook ran. An object created and changed
// later is created as the call asked and each change writes it again, the last one as it was
// left; a change is never a write of the same bytes, which SQLite would skip without a sync.
// Copies name the calibration root's files; `WriteScript` moves them to another root.
PlainScript MakeScript(const std::vector<testing_support::TraceRow>& trace, const Rows& rows) {
  PlainScript script;
  std::map<std::int64_t, std::size_t> txOfHandle;  // handle -> its creation's line
  std::map<std::int64_t, int> changesLeft;          // handle -> its later changes not yet made
  std::vector<std::string> sql;                     // per line: the transaction's statements
  std::vector<std::string> kind;                    // per line: "tx" or "copy ..."
  for (const testing_support::TraceRow& row : trace)
    if ((row.op == "ShellSetObjectData" || row.op == "ShellDestroyObject") && row.result != "0" && !row.args.empty())
      ++changesLeft[std::stoll(row.args[0])];
  const arvos::DriveMap& drives = arvos::TheHost().Drives();
  auto transaction = [&](std::string statements) {
    kind.push_back("tx");
    sql.push_back(std::move(statements));
  };
  for (const testing_support::TraceRow& row : trace) {
    bool changed = row.result != "0";
    if (row.op == "FileCopy" && !changed && row.args.size() == 3) {
      kind.push_back("copy\t" + drives.Resolve(row.args[0]).linuxPath + "\t" + drives.Resolve(row.args[1]).linuxPath);
      sql.emplace_back();
      ++script.copies;
    } else if (!changed) {
      continue;
    } else if (row.op == "ShellRegisterClass" && !row.args.empty() && rows.classes.count(row.args[0])) {
      transaction(rows.classes.at(row.args[0]));
    } else if (row.op == "ShellDeregisterClass" && !row.args.empty()) {
      transaction("DELETE FROM shell_classes WHERE name = " + Blob(row.args[0]) + ";");
    } else if (row.op == "ShellCreateObject" && row.args.size() >= 4) {
      std::int64_t handle = std::stoll(row.result);
      txOfHandle[handle] = kind.size();
      auto left = rows.objects.find(handle);
      if (left == rows.objects.end()) continue;  // destroyed later: not made by an installation
      ObjectRow created = left->second;
      if (changesLeft.count(handle)) {
        auto [setup, open] = WithoutOpen(row.args[2]);
        created.setup = Blob(setup);
        created.open = open;
      }
      transaction(created.Insert(handle));
    } else if (row.op == "ShellDestroyObject" && !row.args.empty()) {
      transaction("DELETE FROM shell_objects WHERE handle = " + row.args[0] + ";");
    } else if (row.op == "ShellSetObjectData" && row.args.size() >= 2) {
      std::int64_t handle = std::stoll(row.args[0]);
      auto left = rows.objects.find(handle);
      bool last = --changesLeft[handle] == 0 && left != rows.objects.end();
      auto [setup, open] = WithoutOpen(row.args[1]);
      transaction(last ? left->second.Update(handle)
                       : "UPDATE shell_objects SET setup = setup || " + Blob(";" + setup) +
                             (open ? ", open = 1" : "") + " WHERE handle = " + row.args[0] + ";");
    } else if ((row.op == "ProfileWriteString" || row.op == "ProfileWriteData") && row.args.size() >= 4) {
      transaction(ProfileUpsert(row.args[1], row.args[2], row.args[3]));
    }
  }
  std::optional<std::size_t> last;
  for (const auto& [handle, upsert] : rows.profile) {
    auto it = txOfHandle.find(handle);
    if (it != txOfHandle.end()) last = it->second;
    else if (!last && !txOfHandle.empty()) last = txOfHandle.begin()->second;
    if (last) sql[*last] += upsert;
  }
  for (std::size_t i = 0; i < kind.size(); ++i) {
    script.lines.push_back(kind[i] == "tx" ? "tx\t" + sql[i] : kind[i]);
    if (kind[i] == "tx") ++script.transactions;
  }
  return script;
}

// The script written for `root`: paths in the calibration root moved to it.
std::string WriteScript(const PlainScript& script, const std::string& calibrationRoot, const std::string& root) {
  std::string path = root + "/plain-script.txt";
  std::ofstream out(path);
  for (std::string line : script.lines) {
    for (std::size_t at; (at = line.find(calibrationRoot)) != std::string::npos;)
      line.replace(at, calibrationRoot.size(), root);
    out << line << '\n';
  }
  return path;
}

// The synced writes (fsync, fdatasync) of a program run under strace; -1 without strace.
int CountSyncs(const std::vector<std::string>& argv, const std::string& root, const std::string& trace = "") {
  std::string log = root + "/syncs.txt";
  std::vector<std::string> traced{"/usr/bin/strace", "-f", "-qq", "-e", "trace=fsync,fdatasync,sync_file_range",
                                  "-o", log};
  traced.insert(traced.end(), argv.begin(), argv.end());
  if (!std::filesystem::exists(traced[0]) || bench::RunProgram(traced, {root, "0", trace}).status != 0) return -1;
  std::ifstream in(log);
  int syncs = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find("fsync(") != std::string::npos || line.find("fdatasync(") != std::string::npos ||
        line.find("sync_file_range(") != std::string::npos)
      ++syncs;
  return syncs;
}

struct Calibration {
  PlainScript script;
  std::string root;
  int installerSyncs = -1;
};

// One traced installation, untimed, read into the plain program's script; its synced writes are
// counted in a second installation under strace.
Calibration Calibrate(bench::TempRoot& root) {
  root.Prepare();
  std::string database = root.Path() + "/profile.db";
  std::int64_t before = MaxProfileId(database);
  std::string trace = root.Path() + "/calibration-trace.txt";
  bench::RunInstaller({root.Path(), "0", trace});
  Calibration calibration{MakeScript(testing_support::ReadTrace(trace), ReadRows(database, before)), root.Path()};
  arvos::ResetHost();
  bench::TempRoot counted;
  counted.Prepare();
  calibration.installerSyncs = CountSyncs({bench::InstallerPath(), "/USELIBPATH"}, counted.Path());
  return calibration;
}

std::vector<std::string> PlainArgv(const Calibration& calibration, const std::string& root) {
  return {PLAIN_INSTALL, root + "/profile.db", WriteScript(calibration.script, calibration.root, root)};
}

// The installer may cost this many times the plain program at most.
constexpr double kGoal = 1.2;

// The installer and the plain program alternate, so that a slow moment of the disk falls on both.
void InstallerCostOverPlainProgram(benchmark::State& state) {
  bench::TempRoot calibrationRoot;
  Calibration calibration = Calibrate(calibrationRoot);
  if (calibration.script.copies != 2 || calibration.script.transactions == 0) {
    state.SkipWithError("the calibration installation did not complete");
    return;
  }
  int plainSyncs = -1;
  {
    bench::TempRoot counted;
    counted.Prepare();
    plainSyncs = CountSyncs(PlainArgv(calibration, counted.Path()), counted.Path());
  }
  std::vector<double> installer, plain, ratios;
  for (auto _ : state) {
    bench::TempRoot installRoot;
    installRoot.Prepare();
    bench::Outcome run = bench::RunInstaller({installRoot.Path(), "0", ""});
    bench::TempRoot plainRoot;
    plainRoot.Prepare();
    bench::Outcome baseline = bench::RunProgram(PlainArgv(calibration, plainRoot.Path()), {plainRoot.Path(), "0", ""});
    if (run.status != 0 || baseline.status != 0) {
      state.SkipWithError("the installer or the plain program failed");
      return;
    }
    installer.push_back(run.seconds);
    plain.push_back(baseline.seconds);
    ratios.push_back(run.seconds / baseline.seconds);
    state.SetIterationTime(run.seconds);
  }
  state.counters["installer_ms"] = bench::Median(installer) * 1000;
  state.counters["plain_ms"] = bench::Median(plain) * 1000;
  state.counters["ratio"] = bench::Median(ratios);
  state.counters["goal"] = kGoal;
  state.counters["met"] = bench::Median(ratios) <= kGoal ? 1 : 0;
  state.counters["installer_syncs"] = calibration.installerSyncs;
  state.counters["plain_syncs"] = plainSyncs;
  state.counters["transactions"] = calibration.script.transactions;
  state.counters["copies"] = calibration.script.copies;
}
BENCHMARK(InstallerCostOverPlainProgram)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
