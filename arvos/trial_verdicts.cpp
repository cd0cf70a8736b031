/*
 * Keeps the results of module trials in memory and in a text file that later runs can read. The
 * first look loads the file once; a new verdict is merged into a fresh reading of it, and the
 * result replaces the file by a rename. Reading is all or nothing: with one damaged line, the
 * whole file counts as holding no verdicts. A mutex covers both the map and the file work of an
 * object.
 */
#include "arvos/trial_verdicts.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "arvos/posix.h"

namespace arvos {
namespace {

constexpr std::string_view kHeader = "arvos module trials 1";
constexpr std::string_view kLoads = "loads", kFails = "fails";
// A file larger than the most verdicts can take is no file of ours.
constexpr off_t kLargestFile = 128 * 1024;

template <typename Number>
bool ParseNumber(std::string_view text, Number* value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  // from_chars stops at the first character that does not fit, so "12x" would give 12; the end
  // check refuses it. A number too large for its type is refused by the error.
  return error == std::errc() && end == text.data() + text.size();
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const auto space = line.find(' ');
    fields.push_back(line.substr(0, space));
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
    if (line.empty()) fields.emplace_back();  // a trailing blank makes the line damaged
  }
  return fields;
}

// The line "5 77 4096 1700000000 0 loads" gives device 5, inode 77, size 4096, that second with
// nanosecond 0, and true. Seconds may be negative, for a time before 1970; size and nanoseconds
// may not.
std::optional<std::pair<ModuleIdentity, bool>> ParseLine(std::string_view line) {
  const std::vector<std::string_view> f = Fields(line);
  if (f.size() != 6) return std::nullopt;
  ModuleIdentity id;
  unsigned long long device = 0, inode = 0;
  long long size = 0, seconds = 0;
  long nanoseconds = 0;
  if (!ParseNumber(f[0], &device) || !ParseNumber(f[1], &inode) || !ParseNumber(f[2], &size) ||
      !ParseNumber(f[3], &seconds) || !ParseNumber(f[4], &nanoseconds) || size < 0 || nanoseconds < 0 ||
      nanoseconds > 999999999 || (f[5] != kLoads && f[5] != kFails))
    return std::nullopt;
  id.device = static_cast<dev_t>(device);
  id.inode = static_cast<ino_t>(inode);
  id.size = static_cast<off_t>(size);
  id.seconds = static_cast<std::time_t>(seconds);
  id.nanoseconds = nanoseconds;
  return std::make_pair(id, f[5] == kLoads);
}

// A line has at most 20 + 20 + 19 + 20 + 9 characters of numbers, 5 of verdict, 5 blanks and a
// line end, 99 in all, so 1024 lines and the header stay below kLargestFile.
std::string Text(const std::map<ModuleIdentity, bool>& verdicts) {
  std::string text = std::string(kHeader) + "\n";
  for (const auto& [id, loads] : verdicts) {
    text += std::to_string(static_cast<unsigned long long>(id.device)) + " " +
            std::to_string(static_cast<unsigned long long>(id.inode)) + " " +
            std::to_string(static_cast<long long>(id.size)) + " " + std::to_string(static_cast<long long>(id.seconds)) +
            " " + std::to_string(id.nanoseconds) + " " + std::string(loads ? kLoads : kFails) + "\n";
  }
  return text;
}

// The file's believable verdicts; none for a file that is missing, not a regular file, not this
// user's own, writable by others, too large, or damaged.
std::map<ModuleIdentity, bool> ReadFile(const std::string& file) {
  // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO. The checks below
  // ask the opened descriptor, not the name, so they concern the very file that is then read.
  Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || st.st_size > kLargestFile)
    return {};
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  if (::pread(fd.get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) return {};
  return ParseVerdicts(text).value_or(std::map<ModuleIdentity, bool>{});
}

// Written whole under a temporary name and moved over the old file, so that a reader sees the
// old file or the new one, never a part.
void WriteFile(const std::string& file, const std::map<ModuleIdentity, bool>& verdicts) {
  // Made beside the old file, since a rename cannot cross file systems.
  std::string temporary = file + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return;
  const std::string text = Text(verdicts);
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) ::unlink(temporary.c_str());
}

}  // namespace

std::optional<std::map<ModuleIdentity, bool>> ParseVerdicts(const std::string& text) {
  std::string_view rest = text;
  std::map<ModuleIdentity, bool> verdicts;
  bool header = true;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut off
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (header) {
      if (line != kHeader) return std::nullopt;
      header = false;
      continue;
    }
    auto verdict = ParseLine(line);
    if (!verdict || verdicts.count(verdict->first)) return std::nullopt;
    verdicts.insert(*verdict);
  }
  // Empty text never met the header and is refused; the header alone is a valid file with no
  // verdicts.
  if (header || verdicts.size() > kMostVerdicts) return std::nullopt;
  return verdicts;
}

TrialVerdicts::TrialVerdicts(std::string file) : file_(std::move(file)) {}

std::optional<bool> TrialVerdicts::Find(const ModuleIdentity& identity) {
  std::lock_guard lock(mutex_);
  if (!read_ && !file_.empty()) verdicts_ = ReadFile(file_);
  read_ = true;
  auto it = verdicts_.find(identity);
  if (it == verdicts_.end()) return std::nullopt;
  return it->second;
}

void TrialVerdicts::Remember(const ModuleIdentity& identity, bool loads) {
  std::lock_guard lock(mutex_);
  verdicts_[identity] = loads;
  // Without this, a first Find after this call would replace the map, and the new verdict with it,
  // by what the file holds.
  read_ = true;
  if (file_.empty()) return;
  // Another process of the host may have tried other modules meanwhile.
  std::map<ModuleIdentity, bool> all = ReadFile(file_);
  all[identity] = loads;
  while (all.size() > kMostVerdicts) all.erase(all.begin() == all.find(identity) ? std::next(all.begin()) : all.begin());
  // The loop above drops the smallest identities but spares the one just added: with 1024 old
  // verdicts and a new one, one old verdict goes.
  WriteFile(file_, all);
}

}  // namespace arvos
