// Running the installer program and the host's `arvos` command as child processes on a fresh
// host root per test, and reading what they leave behind: the headless display's transcript
// (stderr), the boundary's trace, the exit status, and the host as the `arvos` command shows it.
// A run that does not end in time is killed and fails the test; the fixture arms a watchdog, so
// a test that hangs between runs fails too. Expected trace rows and transcript lines are data,
// compared by tests/support/sequence.h.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/sequence.h"
#include "tests/support/temp_host.h"
#include "tests/support/trace.h"

namespace testing_support {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Texts of the program as a test expects them

// The Arvos path of a Linux path: drive Z: is the Linux root.
std::string ArvosPathOf(const std::string& linuxPath);
std::string UpperAscii(std::string text);
// A text as the headless display quotes it on a transcript line, in UTF-8.
std::string Quoted(const std::string& text);
// A line pattern for any line that holds `part`.
std::string Containing(const std::string& part);

// The installer's own folder as the installer names it: drive Z: is the Linux root, and
// start-up upper-cases the path. Ends with "\".
std::string SourceFolder();

// The installer's caption and its two dialogs as the transcript shows them.
std::string Caption();
inline const std::string kInfoShown = R"(dialog 6001 "Ovani - Product Information" shown)";
inline const std::string kInfoDismissed = R"(dialog 6001 "Ovani - Product Information" dismissed (1))";
inline const std::string kDialogShown = R"(dialog 6000 "Ovani - Installation" shown)";
std::string DialogDismissed(int result);

// Every box of the installer but the licence notice (box id 20) has the installer's caption.
::testing::AssertionResult BoxesHaveTheCaption(const TraceRows& trace);

// ---------------------------------------------------------------------------------------------
// The trace of a run

// The queries that detection and the list walks make, and the display's pointer polling: not
// steps of a sequence.
inline const std::vector<std::string_view> kQueryOps = {"ProfileQuerySize", "ProfileQueryString", "ShellEnumClasses",
                                                        "PointerQuerySystem"};

// The rows of one thread, without the queries.
TraceRows ThreadRows(const TraceRows& trace, std::string_view thread);

// The install worker's rows, without the queries. The end message of an unattended success
// makes the dialog close and the process end, which can come before the worker has appended the
// post's own trace line (the line is written after the operation returns). The window thread's
// dismissal with result 1 happens only on that message, so it stands for the lost line, which
// is put back marked "(lost)".
TraceRows WorkerRows(const TraceRows& trace);

// The rows from the first that `first` accepts through the first after it that `last` accepts.
TraceRows Slice(const TraceRows& rows, const std::function<bool(const TraceRow&)>& first,
                const std::function<bool(const TraceRow&)>& last);

// ---------------------------------------------------------------------------------------------
// The host as the `arvos` command shows it

// A flat JSON object of the `arvos` command ({"key": value, ...}); string values decoded,
// other values as JSON writes them (null, true, 65536). Output that is not JSON fails the test.
using JsonRecord = std::map<std::string, std::string>;
std::vector<JsonRecord> ParseRecords(const std::string& json);

// The objects of the shell as rows, to compare with steps: the class as the operation, then
// title, object id and location as the arguments.
TraceRows ObjectRows(const std::string& objectsJson);
// The registered classes as "name=module", sorted.
std::set<std::string> ClassSet(const std::string& classesJson);

struct Snapshot {
  std::string objects, classes, profile;
};

// ---------------------------------------------------------------------------------------------
// The fixture

class SetupProgram : public TempHost {
 public:
  // The installer of the build and its folder, where the product files lie beside it.
  static std::string Program();
  static std::string DistFolder();

 protected:
  static constexpr std::chrono::seconds kRunLimit{60};

  void SetUp() override;

  // Moves on to a new, empty host root (inside the fixture's folder), the one every later run
  // uses: each case of a table starts from a fresh default host.
  void FreshHost();
  // The Linux path of a file of the current host's drive C:.
  std::string DriveC(const std::string& relative) const { return host_ + "/drive_c/" + relative; }

  // Runs `program` with `arguments` on the current host root with a fresh trace, then
  // `settings` (ARVOS_ANSWERS, ARVOS_FAULTS, ...; an empty value removes one) over those. A
  // run that cannot start or does not end in time fails the test.
  Outcome Run(const std::string& program, const std::vector<std::string>& arguments, const Settings& settings = {});
  // The installer, which must end with status 0.
  Outcome RunSetup(const std::vector<std::string>& arguments, const Settings& settings = {});
  // `arvos WORDS...` without a trace: its output; fails the test when it does not succeed.
  std::string Arvos(const std::vector<std::string>& words);
  // Writes a text value into the host's user profile with the host's own command.
  void SetProfile(const std::string& app, const std::string& key, const std::string& value);

  Snapshot Take();
  static void ExpectSame(const Snapshot& got, const Snapshot& want);

  // The install worker's last status text, "(none)" without one.
  static std::string LastStatus(const Outcome& run);
  // The text of button 1 when the run ended: it tells what detection last answered.
  static std::string InstallButton(const Outcome& run);

  bool Exists(const std::string& driveCPath) const { return fs::exists(DriveC(driveCPath)); }
  // The bytes of a product file beside the installer program.
  std::string SourceFile(const char* name) const;

  // A folder of this test's root holding a copy of the installer, with the module trial
  // program it needs beside it, and the named product files only.
  std::string ProgramCopy(const std::string& folderName, const std::vector<std::string>& productFiles);

  std::string host_;  // the current host root

 private:
  int runs_ = 0;
  int hosts_ = 0;
};

}  // namespace testing_support
