// `arvos shell ...`, run as a real process on the fixture's host root after this process has
// made classes and objects there: the exact JSON of classes and objects, the tree's nesting,
// and bad use.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/shell.h"
#include "tests/support/shell_support.h"

namespace {

using Words = std::vector<std::string>;

struct Outcome {
  int status = -1;  // the exit status; 128 + the signal when the command was killed
  std::string out, err;
};

class ArvosShellCommand : public testing_support::OvaniHost {
 protected:
  // Runs `arvos WORDS...` with this process's environment, so on the fixture's ARVOS_ROOT.
  Outcome Run(const Words& words) {
    Words args{ARVOS_COMMAND};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::string outPath = root_ + "/command.out", errPath = root_ + "/command.err";

    testing_support::ArmWatchdog(60);
    pid_t pid = ::fork();
    if (pid == 0) {
      int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(126);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    Outcome outcome;
    int status = 0;
    bool waited = pid > 0 && ::waitpid(pid, &status, 0) == pid;
    ::alarm(0);
    if (!waited) {
      ADD_FAILURE() << "could not run " << ARVOS_COMMAND;
      return outcome;
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = ReadFile(outPath);
    outcome.err = ReadFile(errPath);
    return outcome;
  }

  static ObjectHandle Create(const char* className, const char* title, const char* setup, const char* location) {
    return ShellCreateObject(className, title, setup, location, kFailIfExists);
  }
};

TEST_F(ArvosShellCommand, ClassesJsonOnAFreshHost) {
  Outcome r = Run({"shell", "classes", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "[\n  {\"name\": \"DSFolder\", \"module\": \"\"}\n]\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(ArvosShellCommand, ClassesJsonShowsModulesAsRegistered) {
  InstallOvani("OVANI/OVANI.DLL");
  ASSERT_TRUE(ShellRegisterClass("OvPlace", "OVANI"));
  ASSERT_TRUE(ShellRegisterClass("OvAlarm", "C:\\OVANI\\OVANI.DLL"));
  Outcome r = Run({"shell", "classes", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "[\n"
            "  {\"name\": \"DSFolder\", \"module\": \"\"},\n"
            "  {\"name\": \"OvPlace\", \"module\": \"OVANI\"},\n"
            "  {\"name\": \"OvAlarm\", \"module\": \"C:\\\\OVANI\\\\OVANI.DLL\"}\n"
            "]\n");
}

// Desktop > "Ovani\r\nFolder" <OVANI_FOLDER> > "Sub" (whose id was taken away) > "Home" (open),
// and an empty folder "Empty" on the desktop.
class ArvosShellCommandWithObjects : public ArvosShellCommand {
 protected:
  void SetUp() override {
    ArvosShellCommand::SetUp();
    ASSERT_TRUE(ShellRegisterClass("OvPlace", "OVANI"));
    folder_ = Create("DSFolder", "Ovani\r\nFolder", "OBJECTID=<OVANI_FOLDER>", "<DS_DESKTOP>");
    sub_ = Create("DSFolder", "Sub", "OBJECTID=<SUB>", "<OVANI_FOLDER>");
    place_ = Create("OvPlace", "Home", "OBJECTID=<HOME>;NOTE=say \"hi\" \\;OPEN=DEFAULT", "<SUB>");
    empty_ = Create("DSFolder", "Empty", "", "<DS_DESKTOP>");
    for (ObjectHandle h : {folder_, sub_, place_, empty_}) ASSERT_NE(h, 0u);
    ASSERT_TRUE(ShellSetObjectData(sub_, "OBJECTID="));
    ASSERT_TRUE(Desktop().Object(sub_)->objectId.empty());
  }

  ObjectHandle folder_ = 0, sub_ = 0, place_ = 0, empty_ = 0;
};

TEST_F(ArvosShellCommandWithObjects, ObjectsJson) {
  Outcome r = Run({"shell", "objects", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::ostringstream want;
  want << "[\n"
       << "  {\"handle\": 65536, \"class\": \"DSFolder\", \"title\": \"Desktop\", \"objectId\": \"<DS_DESKTOP>\", "
          "\"location\": null, \"setup\": \"OBJECTID=<DS_DESKTOP>\", \"open\": false},\n"
       << "  {\"handle\": " << folder_
       << ", \"class\": \"DSFolder\", \"title\": \"Ovani\\\\x0D\\\\x0AFolder\", \"objectId\": \"<OVANI_FOLDER>\", "
          "\"location\": \"<DS_DESKTOP>\", \"setup\": \"OBJECTID=<OVANI_FOLDER>\", \"open\": false},\n"
       << "  {\"handle\": " << sub_
       << ", \"class\": \"DSFolder\", \"title\": \"Sub\", \"objectId\": null, \"location\": \"<OVANI_FOLDER>\", "
          "\"setup\": \"OBJECTID=\", \"open\": false},\n"
       << "  {\"handle\": " << place_ << ", \"class\": \"OvPlace\", \"title\": \"Home\", \"objectId\": \"<HOME>\", "
       << "\"location\": " << sub_ << ", \"setup\": \"OBJECTID=<HOME>;NOTE=say \\\"hi\\\" \\\\\", \"open\": true},\n"
       << "  {\"handle\": " << empty_
       << ", \"class\": \"DSFolder\", \"title\": \"Empty\", \"objectId\": null, \"location\": \"<DS_DESKTOP>\", "
          "\"setup\": \"\", \"open\": false}\n"
       << "]\n";
  EXPECT_EQ(r.out, want.str());
  EXPECT_EQ(r.err, "");
}

TEST_F(ArvosShellCommandWithObjects, TreeShowsNestingByIndentation) {
  Outcome r = Run({"shell", "tree"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  struct Line {
    std::size_t depth;
    std::string title, objectId, className;
    ObjectHandle handle;
  };
  const std::vector<Line> want{
      {0, "Desktop", "<DS_DESKTOP>", "DSFolder", arvos::Shell::kDesktop},
      {1, "Ovani", "<OVANI_FOLDER>", "DSFolder", folder_},
      {2, "Sub", "", "DSFolder", sub_},
      {3, "Home", "<HOME>", "OvPlace", place_},
      {1, "Empty", "", "DSFolder", empty_},
  };
  ASSERT_EQ(lines.size(), want.size()) << r.out;
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const Line& w = want[i];
    EXPECT_EQ(lines[i].find_first_not_of(' '), w.depth * 2) << "indentation";
    EXPECT_EQ(lines[i].compare(w.depth * 2, w.title.size(), w.title), 0) << "title";
    if (!w.objectId.empty()) {
      EXPECT_NE(lines[i].find(w.objectId), std::string::npos) << "object id";
    }
    EXPECT_NE(lines[i].find(w.className), std::string::npos) << "class";
    EXPECT_NE(lines[i].find(std::to_string(w.handle)), std::string::npos) << "handle";
  }
  // A title's line break stays inside its line.
  EXPECT_EQ(lines[1].find('\r'), std::string::npos);
}

TEST_F(ArvosShellCommand, BadUse) {
  const Words cases[] = {
      {"shell"},
      {"shell", "windows"},
      {"shell", "classes", "--xml"},
      {"shell", "classes", "--json", "--json"},
      {"shell", "objects", "json"},
      {"shell", "tree", "--json"},
  };
  for (const Words& words : cases) {
    std::string shown;
    for (const std::string& w : words) shown += " " + w;
    SCOPED_TRACE("arvos" + shown);
    Outcome r = Run(words);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
}

}  // namespace
