#include "arvos/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "arvos/ascii.h"
#include "arvos/posix.h"
#include "arvos/text/codepage.h"

namespace arvos {
namespace {

namespace fs = std::filesystem;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The on-disk (UTF-8) name in `dir` that matches the code page name `name`: exactly if present,
// else the first (in byte order) whose code page form matches without regard to ASCII case.
// Names on disk that have no code page form are never matched. Empty when there is none.
std::string MatchComponent(const std::string& dir, const std::string& name) {
  std::string exact = text::ToUtf8(name);
  if (Exists(dir + "/" + exact)) return exact;
  std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(dir.c_str()), ::closedir);
  if (!handle) return {};
  std::string best;
  while (dirent* entry = ::readdir(handle.get())) {
    std::string_view candidate(entry->d_name);
    if (candidate == "." || candidate == "..") continue;
    auto arvosName = text::FromUtf8(candidate);
    if (arvosName && EqualsIgnoringCase(*arvosName, name) && (best.empty() || candidate < best)) best = candidate;
  }
  return best;
}

// Splits the part after the drive into components, applying "." and "..";
// false when ".." would climb above the drive's root.
bool Normalise(std::string_view rest, std::vector<std::string>& parts) {
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsSeparator(rest[i])) ++i;
    std::size_t start = i;
    while (i < rest.size() && !IsSeparator(rest[i])) ++i;
    std::string_view part = rest.substr(start, i - start);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
      continue;
    }
    parts.emplace_back(part);
  }
  return true;
}

Resolution NotFound() {
  Resolution r;
  r.code = code::kPathNotFound;
  r.state = Resolution::State::kFolderMissing;
  return r;
}

}  // namespace

ReturnCode Resolution::MissingCode() const {
  if (code != code::kOk) return code;
  switch (state) {
    case State::kExists: return code::kOk;
    case State::kLeafMissing: return code::kFileNotFound;
    case State::kFolderMissing: return code::kPathNotFound;
  }
  return code::kPathNotFound;
}

DriveMap::DriveMap(std::map<char, std::string> drives) : drives_(std::move(drives)) {}

std::optional<std::string> DriveMap::Absolute(std::string_view path) const {
  if (path.empty() || path.size() > kMaxPathLength || path.find('\0') != std::string_view::npos)
    return std::nullopt;
  bool hasDrive = path.size() >= 2 && path[1] == ':' && UpperAscii(path[0]) >= 'A' && UpperAscii(path[0]) <= 'Z';
  if (hasDrive && path.size() > 2 && IsSeparator(path[2])) return std::string(path);
  char cwdBuffer[4096];
  auto cwd = ::getcwd(cwdBuffer, sizeof cwdBuffer) ? ArvosPathOf(cwdBuffer) : std::nullopt;
  if (hasDrive) {
    // "X:name": relative to the current directory when it is on X, else to X's root.
    bool sameDrive = cwd && UpperAscii((*cwd)[0]) == UpperAscii(path[0]);
    return sameDrive ? *cwd + "\\" + std::string(path.substr(2))
                     : std::string(path.substr(0, 2)) + "\\" + std::string(path.substr(2));
  }
  if (!cwd) return std::nullopt;
  return IsSeparator(path[0]) ? cwd->substr(0, 2) + std::string(path) : *cwd + "\\" + std::string(path);
}

std::optional<std::string> DriveMap::Qualify(std::string_view path) const {
  auto full = Absolute(path);
  if (!full || full->size() > kMaxPathLength || !drives_.contains(UpperAscii((*full)[0]))) return std::nullopt;
  std::vector<std::string> parts;
  if (!Normalise(std::string_view(*full).substr(2), parts)) return std::nullopt;
  std::string qualified = full->substr(0, 2);
  for (const std::string& part : parts) qualified += "\\" + part;
  if (parts.empty()) qualified += '\\';
  if (qualified.size() > kMaxPathLength) return std::nullopt;
  return qualified;
}

Resolution DriveMap::Resolve(std::string_view path) const {
  auto absolute = Absolute(path);
  if (!absolute) return NotFound();
  const std::string& full = *absolute;  // "X:" followed by the rest
  if (full.size() > kMaxPathLength) return NotFound();
  auto drive = drives_.find(UpperAscii(full[0]));
  if (drive == drives_.end()) return NotFound();
  std::vector<std::string> parts;
  if (!Normalise(std::string_view(full).substr(2), parts)) return NotFound();

  Resolution r;
  r.linuxPath = drive->second;
  while (r.linuxPath.size() > 1 && r.linuxPath.back() == '/') r.linuxPath.pop_back();
  // Once a component is missing, the rest is kept as given (a file about to be created).
  bool missing = false;
  bool folderMissing = !IsDirectory(r.linuxPath);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string match;
    if (!missing && !folderMissing) match = MatchComponent(r.linuxPath, parts[i]);
    if (match.empty() && !missing) {
      missing = true;
      folderMissing = folderMissing || i + 1 < parts.size();
    }
    if (r.linuxPath != "/") r.linuxPath += '/';
    r.linuxPath += missing ? text::ToUtf8(parts[i]) : match;
    // A file in the middle of a path is not a folder.
    if (!missing && i + 1 < parts.size() && !IsDirectory(r.linuxPath)) folderMissing = true;
  }
  if (folderMissing) r.state = Resolution::State::kFolderMissing;
  else if (missing) r.state = Resolution::State::kLeafMissing;
  return r;
}

std::optional<std::string> DriveMap::ArvosPathOf(const std::string& linuxPath) const {
  std::error_code ec;
  fs::path target = fs::weakly_canonical(fs::absolute(linuxPath, ec), ec);
  if (ec) return std::nullopt;
  std::optional<std::string> best;
  std::size_t bestDepth = 0;
  for (const auto& [letter, folder] : drives_) {
    fs::path root = fs::weakly_canonical(folder, ec);
    if (ec) continue;
    auto [rootEnd, targetIt] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    if (rootEnd != root.end() && !rootEnd->empty()) continue;  // not inside this drive
    std::size_t depth = static_cast<std::size_t>(std::distance(root.begin(), root.end()));
    if (best && depth <= bestDepth) continue;
    std::string arvos{letter, ':'};
    bool named = true;
    for (auto it = targetIt; it != target.end() && named; ++it) {
      if (it->empty()) continue;
      auto component = text::FromUtf8(it->string());
      named = component.has_value();
      arvos += '\\';
      if (named) arvos += *component;
    }
    if (!named) continue;  // a name on disk that the code page cannot write
    if (arvos.size() == 2) arvos += '\\';
    best = arvos;
    bestDepth = depth;
  }
  return best;
}

}  // namespace arvos
