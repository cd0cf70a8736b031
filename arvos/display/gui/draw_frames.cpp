// The screen: the desktop below, then each frame with its border, title bar and controls, and
// the active window's system menu when it is open.
#include <algorithm>

#include "arvos/display/gui/icons.h"
#include "arvos/display/gui/paint.h"
#include "arvos/display/gui/render.h"

namespace arvos::display::gui {
namespace {

using window::Window;
using window::WindowKind;

// Looks through each menu control's items, one submenu deep, for the Close item. The first match
// decides, its attribute bits becoming true when the disabled bit is set. A frame with no menu, or
// with no Close item in it, counts as enabled.
bool CloseDisabled(const window::SceneFrame& frame) {
  for (const Window& w : frame.controls)
    if (w.kind == WindowKind::kMenu)
      for (const auto& item : w.items)
        for (const auto& sub : item.submenu)
          if (sub.id == window::kCloseItemId) return sub.attributes & window::kItemDisabled;
  return false;
}

void DrawMenuBox(SDL_Surface* s, const SDL_Rect& box) {
  Fill(s, box, colour::kFace);
  Raised(s, box);
  // A bar three pixels high across the middle of the box, four pixels in from either side.
  Fill(s, {box.x + 4, box.y + box.h / 2 - 1, box.w - 8, 3}, colour::kDark);
}

void DrawTitle(SDL_Surface* s, const window::SceneFrame& shown, const SDL_Rect& client, bool active,
               const Fonts& fonts, const Images& images) {
  const Window& frame = shown.frame;
  SDL_Rect title = TitleRect(fonts, client);
  Fill(s, title, active ? colour::kActiveTitle : colour::kInactiveTitle);
  // `left` is the next free column: the menu box and the icon each push it right when they are
  // drawn, and the text takes what remains.
  int left = title.x + 4;
  if (frame.frameFlags & window::kFrameSystemMenu) {
    SDL_Rect box = MenuBoxRect(fonts, client);
    DrawMenuBox(s, box);
    left = box.x + box.w + 4;
  }
  if (images.titleIcon && !frame.isMessageBox) {
    SDL_Rect at{left, title.y + (title.h - images.titleIcon->h) / 2, images.titleIcon->w, images.titleIcon->h};
    SDL_BlitSurface(images.titleIcon, nullptr, s, &at);
    // Advances by the image's own width, because SDL_BlitSurface writes the clipped size back into
    // `at`.
    left += images.titleIcon->w + 4;
  }
  Clip clip(s, {left, title.y, title.x + title.w - left, title.h});
  DrawText(s, fonts.bold, left, title.y + (title.h - fonts.lineHeight) / 2, frame.text,
           active ? colour::kTitleText : colour::kInactiveTitleText);
}

void DrawFrame(SDL_Surface* s, const window::Scene& scene, const window::SceneFrame& shown, const Fonts& fonts,
               const Images& images) {
  const Window& frame = shown.frame;
  bool active = scene.active == frame.handle;
  SDL_Rect client = ClientRect(scene, frame);
  SDL_Rect outer = OuterRect(fonts, client, frame), area;
  SDL_GetClipRect(s, &area);
  // A frame wholly outside the surface's clip rectangle, which DrawScreen sets to the area being
  // redrawn, costs no drawing.
  if (!SDL_HasIntersection(&outer, &area)) return;
  Fill(s, outer, colour::kFace);
  Raised(s, outer);
  if (frame.frameFlags & window::kFrameTitleBar) DrawTitle(s, shown, client, active, fonts, images);
  if (frame.isMessageBox) DrawBoxIcon(s, client.x + 10, client.y + 10, 32, frame.boxStyle, fonts);
  for (const Window& control : shown.controls) {
    if (!control.Visible() || control.kind == WindowKind::kMenu) continue;
    // `rect` is where the control lies and `drawn` is what it may paint. They differ for an entry
    // field with a margin, whose sunken frame lies outside its rectangle and would be cut off by a
    // clip to `rect`.
    SDL_Rect rect = ControlRect(client, frame, control), drawn = DrawnRect(rect, control);
    Clip inClient(s, client), inControl(s, drawn);
    // A frame keeps its focus handle while inactive, so the control shows as focused only when its
    // frame is the active one too.
    DrawControl(s, rect, control, active && frame.focus == control.handle, fonts, images);
  }
}

// Takes its rectangles from the functions that HandleClick tests against, so the item drawn is the
// item hit. The one item has the selection colour even when Close is disabled; only its text turns
// grey.
void DrawMenu(SDL_Surface* s, const window::Scene& scene, const window::SceneFrame& frame, const Fonts& fonts) {
  SDL_Rect client = ClientRect(scene, frame.frame);
  SDL_Rect menu = MenuRect(fonts, client), item = MenuItemRect(fonts, client);
  Fill(s, menu, colour::kFace);
  Raised(s, menu);
  bool disabled = CloseDisabled(frame);
  Fill(s, item, colour::kSelection);
  DrawText(s, fonts.text, item.x + 8, item.y + (item.h - fonts.lineHeight) / 2, "~Close",
           disabled ? colour::kShadow : colour::kTitleText);
}

}  // namespace

// Paints from back to front: the desktop, the frames in scene order so that a later one covers an
// earlier one, what the desktop puts above them, and the open menu last.
void DrawScreen(SDL_Surface* target, const window::Scene& scene, const DesktopView& desktop, const Fonts& fonts,
                const Images& images, const ScreenState& state, const SDL_Rect* area) {
  // A null `area` turns clipping off, so the whole surface is redrawn.
  SDL_SetClipRect(target, area);
  DrawDesktop(target, desktop, fonts, state);
  for (const window::SceneFrame& frame : scene.frames) DrawFrame(target, scene, frame, fonts, images);
  DrawDesktopAbove(target, desktop, fonts, state);
  if (const window::SceneFrame* active = scene.Frame(scene.active); active && state.menuOpen)
    DrawMenu(target, scene, *active, fonts);
  SDL_SetClipRect(target, nullptr);
}

}  // namespace arvos::display::gui
