// make-big-root DIR N: a host root in DIR whose desktop holds one folder (object id <BIG_FOLDER>)
// of N objects of a class that is not registered, for measuring what a crowded desktop costs.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/big_root.h"

int main(int argc, char** argv) {
  char* end = nullptr;
  unsigned long long count = argc == 3 ? std::strtoull(argv[2], &end, 10) : 0;
  if (argc != 3 || !end || *end || argv[2][0] == '-') {
    std::fprintf(stderr, "usage: make-big-root DIR N\n");
    return 2;
  }
  std::uint32_t folder = bench::MakeBigRoot(argv[1], count);
  if (folder) std::printf("%u\n", folder);
  return folder ? 0 : 1;
}
