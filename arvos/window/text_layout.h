// Laying out a text in lines of a given width, as every display shows it: "\r", "\n" and
// "\r\n" break lines (a break doubled leaves an empty line between paragraphs), and long lines
// wrap at blanks, a word longer than the width at the width.
#pragma once

#include <string>
#include <vector>

namespace arvos::window {

std::vector<std::string> WrapText(const std::string& text, std::size_t width);

}  // namespace arvos::window
