#include "arvos/report.h"

#include <unistd.h>

#include <atomic>
#include <string>

namespace arvos {

void ReportError(std::string_view text) {
  std::string line = "arvos: ";
  line.append(text);
  line.push_back('\n');
  // One write, so lines of two threads never interleave.
  [[maybe_unused]] auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

namespace {
std::atomic<NoteSink> gNoteSink{nullptr};
}  // namespace

void SetNoteSink(NoteSink sink) { gNoteSink = sink; }

void Note(std::string_view text) {
  if (NoteSink sink = gNoteSink) sink(text);
}

}  // namespace arvos
