/*
 * Gathers a listing's text in a string and passes it to stdout with write(2) once 64 KiB have
 * built up, the rest at the end. JsonOut appends to that same string; a flag for each open bracket
 * and one for a key just written decide what separates the next token. Callers pair each open with
 * a close and follow each key with one value. A failed write is remembered, and later output is
 * dropped.
 */
#include "tools/arvos/listing.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "arvos/posix.h"
#include "arvos/text/codepage.h"

namespace tool {
namespace {

constexpr std::size_t kPassAt = 1 << 16;

// Takes off one zero at most: "ab" followed by two zeros is shown by AppendShown as ab\x00.
std::string_view WithoutTerminator(std::string_view bytes) {
  if (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
  return bytes;
}

}  // namespace

Output::Output() {
  // What stdio holds is written first, so that the listing follows it in order.
  std::fflush(stdout);
  buffer_.reserve(kPassAt + 4096);
}

// Rows gathered before an early return are still written here, but the result is lost; a caller
// that reports it calls Finish itself first.
Output::~Output() { Finish(); }

bool Output::Pass() {
  if (buffer_.size() >= kPassAt) WriteOut();
  return !failed_;
}

bool Output::Finish() {
  WriteOut();
  return !failed_;
}

bool Output::WriteOut() {
  if (failed_) {
    buffer_.clear();
    return false;
  }
  // Writing to a closed pipe raises SIGPIPE, which by default ends the process before the EPIPE
  // below could be seen.
  arvos::NoBrokenPipeSignal held;
  std::string_view rest = buffer_;
  while (!rest.empty()) {
    ssize_t put = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      failed_ = true;
      if (errno != EPIPE) std::fprintf(stderr, "arvos: the listing could not be written: %s\n", std::strerror(errno));
      break;
    }
    // One write may take just a part of the bytes; the loop goes on with what is left.
    rest.remove_prefix(static_cast<std::size_t>(put));
  }
  buffer_.clear();
  return !failed_;
}

void AppendShown(std::string& out, std::string_view bytes) { AppendShownName(out, WithoutTerminator(bytes)); }

void AppendShownName(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7f) {
      out += ch;
    } else {
      const char escaped[] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
      out.append(escaped, sizeof escaped);
    }
  }
}

void JsonOut::Indent(std::size_t depth) { out_.Buffer().append(depth * 2, ' '); }

// In a top-level array, 1 gets a line break and two spaces before it, a following 2 the same after
// a comma. A value after its key gets nothing, as Key has already placed the separator.
void JsonOut::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (empty_.empty()) return;
  std::string& out = out_.Buffer();
  out += empty_.back() ? "\n" : ",\n";
  empty_.back() = false;
  Indent(empty_.size());
}

void JsonOut::Open(char bracket) {
  // Comes before the push, since separator and indentation belong to the enclosing level.
  BeforeValue();
  out_.Buffer() += bracket;
  empty_.push_back(true);
}

void JsonOut::Close(char bracket) {
  const bool empty = empty_.back();
  // Popped before indenting, so that the bracket lines up with the line that opened it.
  empty_.pop_back();
  if (!empty) {
    out_.Buffer() += '\n';
    Indent(empty_.size());
  }
  out_.Buffer() += bracket;
  out_.Pass();
}

void JsonOut::Key(std::string_view name) {
  BeforeValue();
  Quoted(name);
  out_.Buffer() += ": ";
  afterKey_ = true;
}

void JsonOut::Text(std::string_view bytes) { Name(WithoutTerminator(bytes)); }

void JsonOut::Name(std::string_view bytes) {
  BeforeValue();
  Quoted(bytes);
}

// Escaped as the JSON library escapes UTF-8: the quote, the backslash and the control bytes,
// those with a short form in it, the others as \u00xx; the code page's upper half as UTF-8.
void JsonOut::Quoted(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string& out = out_.Buffer();
  out += '"';
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
          out.append(escaped, sizeof escaped);
        } else if (c < 0x80) {
          out += ch;
        } else {
          arvos::text::AppendAsUtf8(out, c);
        }
    }
  }
  out += '"';
}

void JsonOut::Number(std::uint64_t value) {
  BeforeValue();
  // The largest 64-bit value has 20 digits, so it fits with its zero.
  char digits[24];
  int n = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
  out_.Buffer().append(digits, static_cast<std::size_t>(n));
}

void JsonOut::Bool(bool value) {
  BeforeValue();
  out_.Buffer() += value ? "true" : "false";
}

void JsonOut::Null() {
  BeforeValue();
  out_.Buffer() += "null";
}

void JsonOut::End() {
  out_.Buffer() += '\n';
  out_.Pass();
}

}  // namespace tool
