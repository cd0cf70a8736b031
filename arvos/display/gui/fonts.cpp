// The dialog font and the dialog-unit mapping it gives.
#include <unistd.h>

#include "arvos/display/gui/look.h"
#include "arvos/display/gui/paint.h"

namespace arvos::display::gui {
namespace {

// Where the font package puts DejaVu Sans, and where other systems do.
const char* const kFontFolders[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
                                    "/usr/share/fonts/TTF/"};

// Gives the first path that this process can read, in folder order, or an empty string when no
// folder has the file.
std::string FindFont(const char* file) {
  for (const char* folder : kFontFolders) {
    std::string path = std::string(folder) + file;
    if (::access(path.c_str(), R_OK) == 0) return path;
  }
  return {};
}

constexpr int kSmallestPoints = 8, kLargestPoints = 40;

constexpr const char* kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Measures the whole alphabet in one call and divides by its 52 letters, which keeps the fraction:
// 281 pixels give 5.404 and pass kMinCharWidth, 280 give 5.385 and do not. A failed measurement
// gives 0, so that size is passed over.
double AverageWidth(TTF_Font* font) {
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, kAlphabet, &w, &h) != 0) return 0;
  return w / 52.0;
}

}  // namespace

// Overwrites the pointers in `fonts` without closing them, so an earlier pair must go through
// CloseFonts first.
bool OpenFonts(Fonts* fonts, std::string* why) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    *why = std::string("the font library could not start: ") + TTF_GetError();
    return false;
  }
  std::string regular = FindFont("DejaVuSans.ttf"), bold = FindFont("DejaVuSans-Bold.ttf");
  if (regular.empty() || bold.empty()) {
    *why = "the DejaVu Sans font is not installed (fonts-dejavu-core)";
    return false;
  }
  // One font object sized up step by step: opening the file again for each size would read and
  // parse it each time.
  TTF_Font* text = TTF_OpenFont(regular.c_str(), kSmallestPoints);
  if (!text) {
    *why = "the font " + regular + " could not be opened: " + TTF_GetError();
    return false;
  }
  for (int points = kSmallestPoints; points <= kLargestPoints; ++points) {
    if (TTF_SetFontSize(text, points) != 0) break;
    double width = AverageWidth(text);
    int height = TTF_FontHeight(text);
    // Both limits must be met. Sizes are tried upwards, so the first to pass is the smallest.
    if (width < kMinCharWidth || height < kMinCharHeight) continue;
    fonts->text = text;
    fonts->bold = TTF_OpenFont(bold.c_str(), points);
    // The fallback opens the regular file a second time instead of sharing `text`, since
    // CloseFonts closes both pointers and a shared font would be closed twice.
    if (!fonts->bold) fonts->bold = TTF_OpenFont(regular.c_str(), points);
    if (!fonts->bold) {
      *why = "the font " + bold + " could not be opened: " + TTF_GetError();
      // Closes `text` as well, which `fonts` already owns here, and accepts the null bold font.
      CloseFonts(fonts);
      return false;
    }
    fonts->units = window::DialogUnits{width, static_cast<double>(height)};
    fonts->lineHeight = TTF_FontLineSkip(text);
    fonts->points = points;
    return true;
  }
  // `text` was never handed to `fonts` on this path, so it is closed here.
  TTF_CloseFont(text);
  *why = "no size of " + regular + " gives a large enough dialog font";
  return false;
}

void CloseFonts(Fonts* fonts) {
  ForgetTexts();
  if (fonts->text) TTF_CloseFont(fonts->text);
  if (fonts->bold) TTF_CloseFont(fonts->bold);
  // Null pointers make a second call close nothing.
  fonts->text = fonts->bold = nullptr;
}

}  // namespace arvos::display::gui
