/*
 * Text is gathered into paragraphs up to each line break, and each paragraph is then filled word
 * by word into lines of at most the given width, counted in bytes.
 */
#include "arvos/window/text_layout.h"

#include <algorithm>

namespace arvos::window {

std::vector<std::string> WrapText(const std::string& text, std::size_t width) {
  // At width 0 the cutting loop below would never shorten its line.
  width = std::max<std::size_t>(width, 1);
  std::vector<std::string> lines;
  std::string paragraph;
  auto flush = [&] {
    std::string line;
    std::size_t i = 0;
    while (i <= paragraph.size()) {
      std::size_t end = paragraph.find(' ', i);
      if (end == std::string::npos) end = paragraph.size();
      std::string word = paragraph.substr(i, end - i);
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        lines.push_back(line);
        line.clear();
      }
      if (!line.empty() || !word.empty()) line += (line.empty() ? "" : " ") + word;
      // At width 3, "abcdefgh" gives "abc" and "def"; "gh" stays open for the next word.
      while (line.size() > width) {
        lines.push_back(line.substr(0, width));
        line = line.substr(width);
      }
      i = end + 1;
    }
    lines.push_back(line);
    paragraph.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      flush();
    } else {
      paragraph += text[i];
    }
  }
  // The last paragraph has no break after it; empty text thus gives one empty line.
  flush();
  return lines;
}

}  // namespace arvos::window
