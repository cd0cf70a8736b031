// A real disk that fills up or turns read-only, for the tests that need one: a small tmpfs.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace testing_support {

// A small tmpfs mounted on a folder for the scope, so that a disk really fills up or turns
// read-only; unmounted at the end. Mounted() is false when this machine refuses to mount.
class ScratchDisk {
 public:
  ScratchDisk(const std::string& folder, std::size_t bytes) : folder_(folder) {
    std::filesystem::create_directories(folder);
    std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~ScratchDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  ScratchDisk(const ScratchDisk&) = delete;
  ScratchDisk& operator=(const ScratchDisk&) = delete;

  bool Mounted() const { return mounted_; }

  // Takes the disk's last free byte with a filler file.
  void Fill() const {
    std::FILE* filler = std::fopen((folder_ + "/filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::string block(1 << 16, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    std::fclose(filler);
  }

  // Empty when the disk is read-only now, else why not (a process still writing to it, say).
  std::string MakeReadOnly() const {
    if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0) return "";
    return std::string("remounting read-only: ") + std::strerror(errno);
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};

}  // namespace testing_support
