// The dialog font and the dialog-unit mapping it gives.
#include <fontconfig/fontconfig.h>

#include "arvos/display/gui/look.h"
#include "arvos/display/gui/paint.h"

namespace arvos::display::gui {
namespace {

constexpr const char* kFamily = "DejaVu Sans";
constexpr const char* kMissing = "the DejaVu Sans font is not installed (fonts-dejavu-core)";

// A font file of the family, as fontconfig finds it wherever it is installed (the system's
// folders, the user's, those a configuration adds); `bold` whether the file found is bold
// itself. Empty when the best match is another family: its sizes would lay dialogs out other
// than they were made for.
struct Found {
  std::string path;
  bool bold = false;
};

Found FindFont(int weight) {
  Found found;
  if (!FcInit()) return found;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return found;
  FcChar8* family = nullptr;
  FcChar8* file = nullptr;
  int matchedWeight = FC_WEIGHT_REGULAR;
  if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
      FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(kFamily)) == 0 &&
      FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    found.path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
    found.bold = matchedWeight >= FC_WEIGHT_BOLD;
  }
  FcPatternDestroy(match);
  return found;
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

// Glyphs drawn in the one colour asked, hinted for it: no pixel between the text's colour and
// the ground's, as the classic desktop draws its text.
TTF_Font* OpenSharp(const std::string& path, int points) {
  TTF_Font* font = TTF_OpenFont(path.c_str(), points);
  if (font) TTF_SetFontHinting(font, TTF_HINTING_MONO);
  return font;
}

}  // namespace

bool OpenFonts(Fonts* fonts, std::string* why) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    *why = std::string("the font library could not start: ") + TTF_GetError();
    return false;
  }
  Found regular = FindFont(FC_WEIGHT_REGULAR), bold = FindFont(FC_WEIGHT_BOLD);
  if (regular.path.empty()) {
    *why = kMissing;
    return false;
  }
  // One font object sized up step by step: opening the file again for each size would read and
  // parse it each time.
  TTF_Font* text = OpenSharp(regular.path, kSmallestPoints);
  if (!text) {
    *why = "the font " + regular.path + " could not be opened: " + TTF_GetError();
    return false;
  }
  for (int points = kSmallestPoints; points <= kLargestPoints; ++points) {
    if (TTF_SetFontSize(text, points) != 0) break;
    double width = AverageWidth(text);
    int height = TTF_FontHeight(text);
    if (width < kMinCharWidth || height < kMinCharHeight) continue;
    fonts->text = text;
    // Without a bold face of its own, the regular one made bold.
    bool ownBold = !bold.path.empty() && bold.bold;
    fonts->bold = OpenSharp(ownBold ? bold.path : regular.path, points);
    if (!fonts->bold) {
      *why = "the font " + (ownBold ? bold.path : regular.path) + " could not be opened: " + TTF_GetError();
      CloseFonts(fonts);
      return false;
    }
    if (!ownBold) TTF_SetFontStyle(fonts->bold, TTF_STYLE_BOLD);
    fonts->units = window::DialogUnits{width, static_cast<double>(height)};
    fonts->lineHeight = TTF_FontLineSkip(text);
    fonts->points = points;
    fonts->file = regular.path;
    return true;
  }
  TTF_CloseFont(text);
  *why = "no size of " + regular.path + " gives a large enough dialog font";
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
