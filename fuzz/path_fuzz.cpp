// The Arvos path resolver on any text: never a Linux path outside the drive's folder.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "arvos/paths.h"

namespace {

const std::string& Root() {
  static std::string root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "arvos-fuzz-XXXXXX").string();
    std::string made = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(made + "/c/Dir/Sub");
    return made;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path(reinterpret_cast<const char*>(data), size);
  arvos::DriveMap drives({{'C', Root() + "/c"}});
  arvos::Resolution r = drives.Resolve(path);
  if (r.code == 0 && r.linuxPath.rfind(Root() + "/c", 0) != 0) __builtin_trap();
  return 0;
}
