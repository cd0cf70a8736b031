#include "installer/dialogs/product_info.h"

#include <cstdio>

#include "installer/common/names.h"
#include "installer/common/texts.h"
#include "installer/common/window_services.h"

namespace {

constexpr std::uint32_t kLogoTimer = 0x7FFF;
constexpr std::int32_t kDefaultLogoTime = 2000;
constexpr std::uint32_t kStaticTextBit = 0x1;
constexpr std::uint32_t kStaticBitmapBit = 0x4;

void ShowLogo(WindowHandle window, const ProductInfoSetup* setup) {
  BitmapHandle logo = BitmapLoad(setup->resources, kLogoBitmapId);
  if (!logo) return;  // the text "Ovani bitmap could not be loaded." stays
  WindowHandle area = ControlWindow(window, kLogoArea);
  // Only the two type bits change, so a style ending in 0x1 ends in 0x4 and the area keeps its
  // other settings.
  WindowSetStyle(area, (WindowQueryStyle(area) & ~kStaticTextBit) | kStaticBitmapBit);
  ControlSetBitmap(area, logo);
}

MessageResult Initialise(WindowHandle window, MessageParam p1, MessageParam p2) {
  const auto* setup = reinterpret_cast<const ProductInfoSetup*>(p2);
  std::int32_t time = ProfileQueryInt(UserProfile, kControlPanelApp, kLogoDisplayTimeKey, kDefaultLogoTime);
  // The test for a positive time also guards the cast: -1 would become a wait of 4294967295.
  if (setup->autoClose && time > 0) TimerStart(window, kLogoTimer, static_cast<std::uint32_t>(time));
  MessageResult result = DialogDefaultProc(window, kMsgCreate, p1, p2);
  // A display time of zero or less means no logo at all: the window goes before the bitmap is
  // loaded or the window centred.
  if (setup->autoClose && time <= 0) {
    WindowDestroy(window);
    return result;
  }
  ShowLogo(window, setup);
  CentreOnScreen(window, true);
  return result;
}

}  // namespace

MessageResult ProductInfoDialogProc(WindowHandle window, std::uint32_t message, MessageParam p1, MessageParam p2) {
  switch (message) {
    case kMsgCreate: return Initialise(window, p1, p2);
    case kMsgCommand:
      // Escape's cancel command, like any other, leaves the window as it is.
      if ((p1 & 0xFFFF) == kButtonOk) DialogDismiss(window, 1);
      else if ((p1 & 0xFFFF) == kButtonLicence) ShowLicenceNotice(window);
      return 0;
    // The timer's id is not checked; Initialise starts one only for a window that closes by
    // itself.
    case kMsgTimer:
    case kMsgClose: DialogDismiss(window, 1); return 0;
    default: return DialogDefaultProc(window, message, p1, p2);
  }
}

std::uint32_t ShowLicenceNotice(WindowHandle owner) {
  // The notice is 448 characters; a language's own is held to the same buffer, cut at its end.
  char text[512];
  std::snprintf(text, sizeof text, "%s", CatalogueText(kTextLicenceNotice));
  constexpr std::uint32_t style = kBoxEnter | kBoxIconNone |
                                  kBoxMovable | kBoxApplicationModal;
  return MessageBox(kDesktop, owner, text, CatalogueText(kTextLicenceCaption), kLicenceBoxId, style);
}

void RunProductInfo(WindowHandle owner, std::uint32_t autoClose) {
  // Resources 0 takes the logo from the program's own module.
  ProductInfoSetup setup{sizeof(ProductInfoSetup), autoClose, 0};
  WindowHandle info = DialogLoad(kDesktop, owner, ProductInfoDialogProc, 0, kProductInfoDialogId, &setup);
  DialogProcess(info);
  // The callers never use a dismissed window again: its timer and memory go with it.
  if (info) WindowDestroy(info);
}
