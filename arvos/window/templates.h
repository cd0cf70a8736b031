// Dialog templates and the program's resource table, as programs hand them to the window
// system. Plain data, so that a program can keep its resources as constant tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace arvos::window {

// Style bits every window has.
inline constexpr std::uint32_t kStyleVisible = 0x80000000;
inline constexpr std::uint32_t kStyleDisabled = 0x40000000;
inline constexpr std::uint32_t kStyleClipSiblings = 0x10000000;
inline constexpr std::uint32_t kStyleSaveBits = 0x08000000;
inline constexpr std::uint32_t kStyleAnimate = 0x04000000;
inline constexpr std::uint32_t kStyleTabStop = 0x00020000;
inline constexpr std::uint32_t kStyleGroup = 0x00010000;

// Static control styles: the kind in the low bits, then the text layout.
inline constexpr std::uint32_t kStaticText = 0x0001;
inline constexpr std::uint32_t kStaticBitmap = 0x0004;
inline constexpr std::uint32_t kStaticKindMask = 0x000F;
inline constexpr std::uint32_t kTextLeft = 0x0000;
inline constexpr std::uint32_t kTextTop = 0x0000;
inline constexpr std::uint32_t kTextWordBreak = 0x0100;

// Entry field styles.
inline constexpr std::uint32_t kEntryLeft = 0x0000;
inline constexpr std::uint32_t kEntryAutoScroll = 0x0001;
inline constexpr std::uint32_t kEntryMargin = 0x0008;

// Button styles: the kind in the low bits, then the default mark.
inline constexpr std::uint32_t kButtonPush = 0x0000;
inline constexpr std::uint32_t kButtonAutoCheckBox = 0x0002;
inline constexpr std::uint32_t kButtonKindMask = 0x000F;
inline constexpr std::uint32_t kButtonDefault = 0x0400;

// Frame flags of a dialog.
inline constexpr std::uint32_t kFrameDialogBorder = 0x0001;
inline constexpr std::uint32_t kFrameTitleBar = 0x0002;
inline constexpr std::uint32_t kFrameSystemMenu = 0x0004;

enum class ControlClass : std::uint8_t { kStatic, kEntryField, kButton };

// Positions and sizes in dialog units, from the lower left corner of the dialog's client
// area (for the frame: of the desktop), y growing upwards.
struct ControlTemplate {
  ControlClass controlClass;
  std::uint32_t id;
  const char* text;
  std::uint32_t style;
  std::int16_t x, y, cx, cy;
};

struct DialogTemplate {
  std::uint32_t id;
  const char* title;
  std::uint32_t frameFlags;
  std::uint32_t style;         // window style bits of the frame
  std::uint16_t codePage;
  std::uint32_t focusItem;     // control to focus first; 0: none
  std::int16_t x, y, cx, cy;
  const ControlTemplate* controls;  // in keyboard order
  std::size_t controlCount;
};

struct StringResource {
  std::uint32_t id;
  const char* text;
};

struct BinaryResource {
  std::uint32_t id;
  const std::uint8_t* bytes;
  std::size_t size;
};

// One text of a dialog in another language, with where its control stands there: a localised
// text is seldom as long as the one the template was laid out for. A place of all zeros keeps
// the template's.
struct DialogText {
  std::uint32_t dialog;
  std::uint32_t control;  // 0: the frame, whose text is its title
  const char* text;  // null: the template's
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
};

// The resources of a program in one more language than the one its tables are written in: the
// texts by string id, and the dialogs' texts. What a language leaves out is the table's own.
struct LanguageResources {
  const char* language;  // as the host's language setting names it: "de"
  std::uint16_t codePage;
  const StringResource* strings;
  std::size_t stringCount;
  const DialogText* dialogTexts;
  std::size_t dialogTextCount;
};

// Everything a program carries as resources, looked up by id.
struct ResourceTable {
  const DialogTemplate* dialogs;
  std::size_t dialogCount;
  const StringResource* strings;
  std::size_t stringCount;
  const BinaryResource* bitmaps;
  std::size_t bitmapCount;
  const BinaryResource* pointers;
  std::size_t pointerCount;
  const LanguageResources* const* languages = nullptr;
  std::size_t languageCount = 0;
};

}  // namespace arvos::window
