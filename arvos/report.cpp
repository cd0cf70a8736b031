/*
 * Writes error lines to stderr, turns raw bytes into printable text and passes remarks to one
 * process-wide sink.
 */
#include "arvos/report.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

namespace arvos {

void ReportError(std::string_view text) {
  std::string line = "arvos: ";
  line.append(text);
  line.push_back('\n');
  // One write, so lines of two threads never interleave.
  [[maybe_unused]] auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

std::string PrintableBytes(std::string_view bytes, std::size_t most) {
  std::string out;
  out.reserve(std::min(bytes.size(), most));
  for (std::size_t i = 0; i < bytes.size() && i < most; ++i) {
    // Unsigned, else where char is signed 0xE9 would format as FFFFFFE9, cut to \xFF by the
    // buffer.
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (bytes.size() > most) out += "...";
  return out;
}

namespace {
std::atomic<NoteSink> gNoteSink{nullptr};
}  // namespace

void SetNoteSink(NoteSink sink) { gNoteSink = sink; }

void Note(std::string_view text) {
  // A single load serves both test and call, so a sink cleared meanwhile by another thread cannot
  // be called as null.
  if (NoteSink sink = gNoteSink) sink(text);
}

}  // namespace arvos
