#include "arvos/root.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "arvos/config.h"
#include "arvos/report.h"

namespace arvos {
namespace {

namespace fs = std::filesystem;

bool MakeFolder(const fs::path& path, std::vector<std::string>* created) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return true;
  if (!fs::create_directories(path, ec) && ec) {
    ReportError("cannot create the folder " + path.string() + ": " + ec.message());
    return false;
  }
  if (created) created->push_back(path.string());
  return true;
}

bool MakeFile(const fs::path& path, const std::string& text, std::vector<std::string>* created) {
  std::error_code ec;
  if (fs::exists(path, ec)) return true;
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    ReportError("cannot write " + path.string() + ": " + std::strerror(errno));
    return false;
  }
  if (created) created->push_back(path.string());
  return true;
}

}  // namespace

bool PrepareRoot(const std::string& root, std::vector<std::string>* created) {
  fs::path base(root);
  fs::path system = base / "drive_c" / "ARVOS";
  return MakeFolder(base, created) && MakeFile(base / "arvos.conf", DefaultConfigText(), created) &&
         MakeFolder(system / "DLL", created) && MakeFolder(system / "HELP", created) &&
         MakeFile(system / "DLL" / "ZLWIN.DLL", kWindowLibraryStub, created);
}

}  // namespace arvos
