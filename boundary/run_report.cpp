#include "boundary/run_report.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "arvos/ascii.h"
#include "arvos/host.h"
#include "arvos/report.h"
#include "arvos/settings.h"
#include "arvos/text/codepage.h"
#include "arvos/whole_file.h"
#include "arvos/window/resources.h"

namespace boundary {
namespace {

using Json = nlohmann::ordered_json;

// What the installer's screen says, as the installer words it: its status line, the texts of
// that line that tell how the work ended, and the box that counts the errors; each also by the
// id of its string resource, which words it in the language the program is shown in.
constexpr std::uint32_t kStatusLine = 1007;
struct StatusOutcome {
  const char* status;
  std::uint32_t stringId;
  const char* outcome;
};
const StatusOutcome kStatusOutcomes[] = {
    {"Successfully installed.", 520, "installed"},
    {"Installed with error(s).", 521, "installed-with-errors"},
    {"Installation did not succeed.", 522, "not-installed"},
    {"Successfully uninstalled.", 267, "uninstalled"},
    {"Successfully uninstalled.  Not every file was deleted.", 282, "uninstalled"},
    {"Uninstallation did not complete.", 280, "uninstall-incomplete"},
};
// The process's status under ARVOS_EXIT_STATUS=outcome, by the report's outcome: what a script
// tells apart. 1 (a refused host root) and 2 (a command line the code page cannot hold) end the
// program before any outcome; a crash ends by its signal and a module's exit with its status.
struct OutcomeStatus {
  const char* outcome;
  int status;
};
const OutcomeStatus kOutcomeStatuses[] = {
    {"installed", 0},
    {"uninstalled", 0},
    {"installed-with-errors", 3},
    {"not-installed", 4},
    {"uninstall-incomplete", 5},
    {"cancelled", 6},
    {"another-installation", 7},
};
constexpr int kReportNotWritten = 8;
// The installation lock held by another installer: the run ends at its warning, having done nothing.
constexpr std::string_view kLockHeld = "32";
constexpr std::string_view kErrorCountText = "Installed with %0 error(s).";
constexpr std::uint32_t kErrorCountId = 524;

// A text of the program's resources in its language; empty without one.
std::string ProgramString(std::uint32_t id) { return arvos::window::FindString(0, id).value_or(""); }
// The product's module, by which its classes are known (a bare name, or a path of its file), and
// its objects' ids.
constexpr std::string_view kProductModule = "OVANI";
constexpr std::string_view kModuleSuffix = ".DLL";
constexpr std::string_view kProductObjectIds = "<OVANI_";

struct Box {
  std::string caption, text, style, answer;
  std::int64_t id = 0;
};

struct Watched {
  std::mutex mutex;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::vector<Box> boxes;
  std::string status;                   // the status line's last text that was not empty
  const char* outcome = nullptr;        // what the last deciding status text said
  std::optional<std::int64_t> errors;   // the count a box showed
  std::vector<std::string> files;       // copied or deleted, in the order first met
  const char* ended = nullptr;          // "crashed" or "ended-by-module": how module code ended it
  std::string endedClass, endedHook;
  bool lockHeld = false;                // another installation was running
  bool reportFailed = false;            // the report was asked for and could not be written
};

Watched& TheWatched() {
  static auto* watched = new Watched;  // used until the process's very end
  return *watched;
}

// The number N of a text that is `pattern` ("Installed with %0 error(s).") with N for its %0.
std::optional<std::int64_t> ErrorCount(const std::string& text, std::string_view pattern) {
  auto at = pattern.find("%0");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view begins = pattern.substr(0, at), ends = pattern.substr(at + 2);
  if (text.size() < begins.size() + ends.size() || !text.starts_with(begins) || !text.ends_with(ends)) return std::nullopt;
  std::string digits = text.substr(begins.size(), text.size() - begins.size() - ends.size());
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  std::int64_t count = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), count);
  return count;
}

void AddFile(Watched& w, const std::string& path) {
  for (const std::string& f : w.files)
    if (f == path) return;
  w.files.push_back(path);
}

// A code page text as JSON text: UTF-8.
std::string Utf8(const std::string& text) { return arvos::text::ToUtf8(text); }

bool IsProductModule(const std::string& module) {
  std::string name = module.substr(module.find_last_of("\\/:") == std::string::npos ? 0 : module.find_last_of("\\/:") + 1);
  for (char& c : name) c = arvos::UpperAscii(c);
  if (name.ends_with(kModuleSuffix)) name.resize(name.size() - kModuleSuffix.size());
  return name == kProductModule;
}

// A module registered by its path (not a bare name, found along LIBPATH) names a file.
bool IsPath(const std::string& module) { return module.find_first_of("\\/:") != std::string::npos; }

Json InstalledState(const std::vector<std::string>& runFiles) {
  arvos::Host& host = arvos::TheHost();
  Json classes = Json::array(), objects = Json::array(), files = Json::array();
  std::vector<std::string> productClasses, paths = runFiles;
  for (const arvos::ShellClass& c : host.Desktop().Classes()) {
    if (!IsProductModule(c.module)) continue;
    productClasses.push_back(c.name);
    classes.push_back({{"name", Utf8(c.name)}, {"module", Utf8(c.module)}});
    bool known = !IsPath(c.module);
    for (const std::string& p : paths) known = known || p == c.module;
    if (!known) paths.push_back(c.module);
  }
  for (const arvos::ShellObject& o : host.Desktop().Objects()) {
    bool ours = o.objectId.starts_with(kProductObjectIds);
    for (const std::string& c : productClasses) ours = ours || o.className == c;
    if (!ours) continue;
    objects.push_back({{"handle", o.handle}, {"class", Utf8(o.className)}, {"title", Utf8(o.title)},
                       {"objectId", o.objectId.empty() ? Json(nullptr) : Json(Utf8(o.objectId))}});
  }
  for (const std::string& p : paths) {
    arvos::Resolution r = host.Drives().Resolve(p);
    bool present = r.code == arvos::code::kOk && r.state == arvos::Resolution::State::kExists;
    files.push_back({{"path", Utf8(p)}, {"present", present}});
  }
  return {{"classes", classes}, {"objects", objects}, {"files", files}};
}

// The last deciding status text's outcome; without one, what the boxes shown tell.
const char* Outcome(const char* decided, bool lockHeld, const std::vector<Box>& boxes) {
  if (decided) return decided;
  if (lockHeld) return "another-installation";
  // Nothing was done to the end: the person stopped, or the program stopped on a problem it showed.
  for (const Box& b : boxes)
    if (b.style.find("WARNING") != std::string::npos || b.style.find("ERROR") != std::string::npos) return "not-installed";
  return "cancelled";
}

}  // namespace

void NoteModuleEnd(const std::string& className, const char* hook, bool crashed) {
  Watched& w = TheWatched();
  std::lock_guard lock(w.mutex);
  w.ended = crashed ? "crashed" : "ended-by-module";
  w.endedClass = className;
  w.endedHook = hook;
}

bool Reporting() { return !arvos::HostSettings().reportPath.empty() || arvos::HostSettings().exitStatusOutcome; }

void StartRunReport() {
  Watched& w = TheWatched();
  std::lock_guard lock(w.mutex);
  w.start = std::chrono::steady_clock::now();
}

const char* OutcomeOfStatus(const std::string& status) {
  for (const StatusOutcome& row : kStatusOutcomes)
    if (status == row.status || status == ProgramString(row.stringId)) return row.outcome;
  return nullptr;
}

void WatchCall(const char* operation, std::initializer_list<TraceArg> args, const std::string& result) {
  std::vector<std::string> a;
  for (const TraceArg& arg : args) a.push_back(arg.Plain());
  std::string_view op = operation;
  Watched& w = TheWatched();
  std::lock_guard lock(w.mutex);
  if (op == "MessageBox" && a.size() >= 4) {
    std::int64_t id = 0;
    std::from_chars(a[3].data(), a[3].data() + a[3].size(), id);
    w.boxes.push_back({a[0], a[1], a[2], result, id});
    if (auto count = ErrorCount(a[1], kErrorCountText)) w.errors = count;
    else if (auto shown = ErrorCount(a[1], ProgramString(kErrorCountId))) w.errors = shown;
  } else if (op == "ControlSetText" && a.size() >= 2 && a[0] == std::to_string(kStatusLine)) {
    if (!a[1].empty()) w.status = a[1];
    if (const char* outcome = OutcomeOfStatus(a[1])) w.outcome = outcome;
  } else if (op == "InstallLockAcquire") {
    w.lockHeld = result == kLockHeld;
  } else if (op == "FileCopy" && a.size() >= 2) {
    AddFile(w, a[1]);
  } else if (op == "FileDelete" && !a.empty()) {
    AddFile(w, a[0]);
  }
}

void WriteRunReport() {
  const std::string& path = arvos::HostSettings().reportPath;
  if (path.empty()) return;
  // A copy, so that no call still under way waits on the report while it reads the host.
  Watched& watched = TheWatched();
  std::unique_lock lock(watched.mutex);
  struct {
    std::chrono::steady_clock::time_point start;
    std::vector<Box> boxes;
    std::string status;
    const char* outcome;
    std::optional<std::int64_t> errors;
    std::vector<std::string> files;
    const char* ended;
    std::string endedClass, endedHook;
    bool lockHeld;
  } w{watched.start, watched.boxes,      watched.status,    watched.outcome, watched.errors,
      watched.files, watched.ended,      watched.endedClass, watched.endedHook, watched.lockHeld};
  lock.unlock();
  Json report;
  report["format"] = 1;
  const char* outcome = w.ended ? w.ended : Outcome(w.outcome, w.lockHeld, w.boxes);
  report["outcome"] = outcome;
  if (w.ended) report["module"] = {{"class", Utf8(w.endedClass)}, {"hook", w.endedHook}};
  if (std::string_view(outcome) == "installed-with-errors") report["errors"] = w.errors ? Json(*w.errors) : Json(nullptr);
  Json boxes = Json::array();
  for (const Box& b : w.boxes)
    boxes.push_back({{"caption", Utf8(b.caption)}, {"text", Utf8(b.text)}, {"style", b.style}, {"id", b.id},
                     {"answer", b.answer}});
  report["boxes"] = boxes;
  report["status"] = Utf8(w.status);
  report["installed"] = InstalledState(w.files);
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - w.start;
  report["seconds"] = took.count();
  std::string text = report.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  std::string error;
  if (arvos::WriteWholeFile(path, text, &error)) return;
  arvos::ReportError("ARVOS_REPORT: " + arvos::PrintableBytes(error));
  lock.lock();
  watched.reportFailed = true;
}

int ExitStatus(int programStatus) {
  if (!arvos::HostSettings().exitStatusOutcome) return programStatus;
  Watched& w = TheWatched();
  std::lock_guard lock(w.mutex);
  // Module code that ended the program gave its status; the outcome would hide whose it was.
  if (w.ended) return programStatus;
  if (w.reportFailed) return kReportNotWritten;
  std::string_view outcome = Outcome(w.outcome, w.lockHeld, w.boxes);
  for (const OutcomeStatus& row : kOutcomeStatuses)
    if (outcome == row.outcome) return row.status;
  return programStatus;
}

}  // namespace boundary
