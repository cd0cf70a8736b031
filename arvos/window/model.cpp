#include "arvos/window/model.h"

#include <algorithm>

namespace arvos::window {

Model& Model::Get() {
  // Never destroyed: the display thread reads it until the process is gone, after the
  // static destructors have run.
  static Model* model = new Model;
  return *model;
}

Window* Model::Find(WindowHandle handle) {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : it->second.get();
}

WindowHandle Model::Add(std::unique_ptr<Window> window) {
  WindowHandle handle = next_++;
  window->handle = handle;
  windows_.emplace(handle, std::move(window));
  return handle;
}

void Model::Remove(WindowHandle handle) {
  Window* window = Find(handle);
  if (!window) return;
  for (WindowHandle child : window->children) Remove(child);
  if (Window* parent = Find(window->parent)) std::erase(parent->children, handle);
  std::erase(modal_, handle);
  windows_.erase(handle);
}

std::vector<Window*> Model::Frames() {
  std::vector<Window*> frames;
  for (const auto& [handle, window] : windows_)
    if (window->kind == WindowKind::kFrame) frames.push_back(window.get());
  return frames;
}

void Model::RemoveServedBy(const Queue* queue) {
  std::vector<WindowHandle> frames;
  for (const auto& [handle, window] : windows_)
    if (window->queue == queue && window->kind == WindowKind::kFrame) frames.push_back(handle);
  for (WindowHandle frame : frames) Remove(frame);
}

Window* Model::Control(WindowHandle frame, std::uint32_t id) {
  Window* window = Find(frame);
  if (!window) return nullptr;
  for (WindowHandle child : window->children) {
    Window* control = Find(child);
    if (control && control->id == id) return control;
  }
  return nullptr;
}

Window* Model::FrameOf(Window* window) {
  while (window && window->kind != WindowKind::kFrame) window = Find(window->parent);
  return window;
}

WindowHandle Model::Active() { return modal_.empty() ? 0 : modal_.back(); }

}  // namespace arvos::window
