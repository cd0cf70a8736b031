/*
 * Turns trace text into rows, picks rows out and prints them. ReadTrace loads a file and hands it
 * to ParseTrace, which cuts it into lines and keeps those that ParseTraceLine accepts. The filters
 * copy the matching rows in their old order and leave their input alone, so they can be chained.
 */
#include "tests/support/trace.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "boundary/boundary.h"

namespace testing_support {

std::optional<TraceRow> ParseTraceLine(std::string_view line) {
  // The line is split before anything is unescaped, so a text that unescapes to a tab stays in its
  // field.
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string_view::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  // The shortest row has three fields, "main<TAB>Op<TAB>=", with no arguments and an empty result.
  // With "main<TAB>Op<TAB>a<TAB>=1" there are four, and the loop below takes only index 2, giving
  // args {"a"} and result "1".
  if (fields.size() < 3 || !fields.back().starts_with('=')) return std::nullopt;
  TraceRow row{std::string(fields[0]), std::string(fields[1]), {}, boundary::UnescapeTrace(fields.back().substr(1))};
  for (std::size_t i = 2; i + 1 < fields.size(); ++i) row.args.push_back(boundary::UnescapeTrace(fields[i]));
  return row;
}

TraceRows ParseTrace(std::string_view text) {
  TraceRows rows;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    // Without a final newline `end` is npos, and substr then takes the rest of the text. Lines
    // that do not parse are skipped.
    if (auto row = ParseTraceLine(text.substr(0, end))) rows.push_back(std::move(*row));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return rows;
}

TraceRows ReadTrace(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return ParseTrace(text.str());
}

TraceRows RowsOf(const TraceRows& rows, std::string_view thread) {
  TraceRows out;
  for (const TraceRow& row : rows)
    if (thread.empty() || row.thread == thread) out.push_back(row);
  return out;
}

TraceRows OfOp(const TraceRows& rows, std::string_view op) {
  TraceRows out;
  for (const TraceRow& row : rows)
    if (row.op == op) out.push_back(row);
  return out;
}

TraceRows WithoutOps(const TraceRows& rows, const std::vector<std::string_view>& ops) {
  TraceRows out;
  for (const TraceRow& row : rows) {
    bool left = false;
    for (std::string_view op : ops) left = left || row.op == op;
    if (!left) out.push_back(row);
  }
  return out;
}

std::string Shown(std::string_view text) {
  std::string out;
  // Read as unsigned, since with a signed char the bytes from 0x80 on would be negative and pass
  // for control characters.
  for (unsigned char c : text) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20) {
      // Four characters such as \x1F and the terminating zero.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Shown(const TraceRow& row) {
  std::string out = row.op;
  for (const std::string& arg : row.args) out += " | " + Shown(arg);
  return out + " =" + Shown(row.result);
}

}  // namespace testing_support
