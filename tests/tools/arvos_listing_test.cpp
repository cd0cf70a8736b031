// The listings write each row as they read it: the same bytes as the whole value dumped by the
// JSON library, setups as the shell writes them, and a reader that goes away mid-listing or a
// full disk ends the command with status 1, quietly for the first.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "boundary/profile.h"
#include "boundary/shell.h"
#include "tests/support/arvos_command.h"
#include "tests/support/shell_support.h"

namespace {

using Words = std::vector<std::string>;
using testing_support::Outcome;

const Words kJsonListings[] = {{"shell", "objects", "--json"}, {"profile", "dump", "--json"}};
const Words kListings[] = {{"shell", "objects", "--json"}, {"shell", "objects"}, {"shell", "tree"},
                           {"profile", "dump", "--json"}, {"profile", "dump"}};

class ArvosListing : public testing_support::OvaniHost {
 protected:
  static void Sql(const std::string& sql) { ASSERT_TRUE(arvos::TheHost().Db().Exec(sql.c_str())) << sql; }

  // `count` objects in a folder on the desktop, written straight into the table.
  static void Crowd(int count) {
    ObjectHandle folder = ShellCreateObject("DSFolder", "Crowd", "OBJECTID=<CROWD>", "<DS_DESKTOP>", kFailIfExists);
    ASSERT_NE(folder, 0u);
    Sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
        ") INSERT INTO shell_objects (class, title, object_id, location, setup, open) SELECT CAST('OvNote7' AS BLOB), "
        "CAST('Note ' || i AS BLOB), NULL, " + std::to_string(folder) + ", CAST('NOTE=' || i AS BLOB), 0 FROM n");
    Sql("INSERT INTO profile (app, key, value) SELECT CAST('Notes' AS BLOB), CAST('N' || handle AS BLOB), "
        "CAST('v' AS BLOB) FROM shell_objects");
  }
};

// Titles, ids, names and values holding every byte, setups written with empty parts or none
// that parse, an object in a folder that has no id and one whose folder is gone.
TEST_F(ArvosListing, JsonIsTheLibrarysDumpByteForByte) {
  std::string every;
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  ObjectHandle odd = ShellCreateObject("DSFolder", every.c_str(), "", "<DS_DESKTOP>", kFailIfExists);
  ASSERT_NE(odd, 0u);
  Sql("INSERT INTO shell_objects (class, title, object_id, location, setup, open) VALUES (X'0A22', X'7F00', "
      "X'3C5C82', " + std::to_string(odd) + ", CAST(';A=1;;B=;' AS BLOB), 1), (CAST('X' AS BLOB), X'', NULL, "
      "999999, CAST('bad' AS BLOB), 0)");
  ASSERT_TRUE(ProfileWriteData(UserProfile, every.c_str(), "K", every.data(), static_cast<std::uint32_t>(every.size())));
  ASSERT_TRUE(ProfileWriteData(UserProfile, "Z", "\x1B\x7F", "ab\0c", 5));
  for (const Words& words : kJsonListings) {
    SCOPED_TRACE(words[0] + " " + words[1]);
    Outcome r = testing_support::RunArvos(words);
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(r.out, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << r.out;
    ASSERT_GE(parsed.size(), 2u) << "the odd rows are listed";
    EXPECT_EQ(parsed.dump(2) + "\n", r.out);
  }
  nlohmann::ordered_json objects = nlohmann::ordered_json::parse(testing_support::RunArvos({"shell", "objects", "--json"}).out);
  std::vector<std::string> setups;
  for (const auto& o : objects) setups.push_back(o["setup"].get<std::string>());
  // A setup is shown as the shell writes one: empty parts dropped, one that does not parse empty.
  EXPECT_NE(std::find(setups.begin(), setups.end(), "A=1;B="), setups.end());
  EXPECT_EQ(std::count(setups.begin(), setups.end(), ""), 2) << "the odd folder's and the one that does not parse";
}

// Runs `arvos WORDS` with its output into a pipe of which only the first bytes are read; how it
// ended (the wait status) and what it said on stderr. Fails instead of hanging.
std::pair<int, std::string> RunIntoClosedPipe(const Words& words) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {-1, "no pipe"};
  std::vector<std::string> argv{ARVOS_COMMAND};
  argv.insert(argv.end(), words.begin(), words.end());
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  char some[256];
  ssize_t got = ::read(out[0], some, sizeof some);
  ::close(out[0]);
  std::string said;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    struct pollfd readable {err[0], POLLIN, 0};
    if (::poll(&readable, 1, 1000) > 0) {
      ssize_t n = ::read(err[0], some, sizeof some);
      if (n <= 0) break;
      said.append(some, static_cast<std::size_t>(n));
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ADD_FAILURE() << "the listing did not end after its reader went away";
      break;
    }
  }
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (got <= 0) ADD_FAILURE() << "nothing was listed";
  return {status, said};
}

TEST_F(ArvosListing, AReaderThatGoesAwayEndsTheListingQuietly) {
  Crowd(20000);
  for (const Words& words : kListings) {
    SCOPED_TRACE(words[0] + " " + words[1] + (words.size() > 2 ? " " + words[2] : ""));
    auto [status, said] = RunIntoClosedPipe(words);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(said, "");
  }
}

TEST_F(ArvosListing, AFullDiskIsSaid) {
  Crowd(2000);
  for (const Words& words : kListings) {
    SCOPED_TRACE(words[0] + " " + words[1]);
    std::string line = std::string(ARVOS_COMMAND);
    for (const std::string& w : words) line += " " + w;
    Outcome r = testing_support::RunProgram({"/bin/sh", "-c", line + " >/dev/full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("arvos: the listing could not be written: No space left on device"), std::string::npos)
        << r.err;
  }
}

}  // namespace
