// The host window: opened on the module's own thread, which sleeps in SDL_WaitEvent until the
// model changes or the person does something, then draws or posts the input.
#include "arvos/display/gui/screen.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "arvos/display/gui/damage.h"
#include "arvos/display/gui/icons.h"
#include "arvos/display/gui/lost_connection.h"
#include "arvos/display/gui/monitor.h"
#include "arvos/display/gui/scaling.h"
#include "arvos/display/gui/title.h"
#include "arvos/display/gui/window_title.h"
#include "arvos/text/codepage.h"

namespace arvos::display::gui {

namespace {

// The screen whose thread the X library's handler of a broken connection runs on: there is one
// window at a time.
std::atomic<Screen*> gScreen{nullptr};

std::string Session() {
  const char* display = std::getenv("DISPLAY");
  return display && *display ? std::string("the X server at ") + display : std::string("the graphical session");
}

double ThreadCpuMs() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void ConnectionLost() {
  if (Screen* screen = gScreen.load()) screen->Lose("the graphical display lost its connection to " + Session());
}

void RequestRefused(const std::string& error, unsigned long missingWindow) {
  if (Screen* screen = gScreen.load()) screen->Refused(error, missingWindow);
}

const XTrouble kTrouble{ConnectionLost, RequestRefused};

constexpr const char* kDestroyed = "the graphical display's window was destroyed by another program";

// How long the window's thread waits with nothing to do before it is woken through the X server,
// to learn that the server still answers: an idle window costs a wake this often.
constexpr auto kIdleProbe = std::chrono::seconds(2);

}  // namespace

bool Screen::Start(unsigned width, unsigned height, unsigned scale, std::string* why) {
  width_ = width;
  height_ = height;
  scale_ = scale;
  gScreen = this;
  CatchLostConnection(kTrouble);
  // Bounds the opening as well as every round trip after it.
  watchdog_ = std::make_unique<Watchdog>(kAnswerBound, [this] {
    Lose(Session() + " did not answer within " + std::to_string(kAnswerBound.count()) + " seconds");
  });
  // Everything of SDL happens on this one thread, the window's own.
  thread_ = std::thread([this] {
    ::pthread_setname_np(::pthread_self(), "arvos-gui");
    std::string reason;
    bool ok = false;
    {
      Stretch opening(watchdog_.get());
      ok = Open(&reason);
    }
    openingMs_ = ThreadCpuMs();
    bool run = false;
    {
      std::lock_guard lock(openMutex_);
      // Given up while it opened: it ends without serving.
      if (!openDone_) {
        openDone_ = true;
        openWhy_ = ok ? std::string() : reason;
        run = ok;
        openWake_.notify_all();
      }
    }
    if (run) Run();
    {
      Stretch closing(watchdog_.get());
      Close();
    }
    std::lock_guard lock(openMutex_);
    ended_ = true;
    openWake_.notify_all();
  });
  std::unique_lock lock(openMutex_);
  openWake_.wait(lock, [&] { return openDone_; });
  if (openWhy_.empty()) {
    started_ = true;
    waker_ = std::thread([this] {
      ::pthread_setname_np(::pthread_self(), "arvos-gui-wake");
      RunWaker();
    });
    return true;
  }
  *why = openWhy_;
  lock.unlock();
  Finish();
  return false;
}

void Screen::Lose(const std::string& why) {
  if (lost_.exchange(true)) return;
  {
    std::lock_guard lock(openMutex_);
    openWake_.notify_all();
    // Still opening: the opening fails with this reason.
    if (!started_) {
      openDone_ = true;
      openWhy_ = why;
      return;
    }
  }
  host_->Lost(why);
}

// SDL's requests on a host window that another program destroyed are refused, usually before
// SDL passes the destruction on: such a refusal is told as the destruction.
void Screen::Refused(const std::string& error, unsigned long missingWindow) {
  if (missingWindow && missingWindow == xwindow_) Lose(kDestroyed);
  else Lose(Session() + " refused a request of the graphical display: " + error);
}

bool Screen::Open(std::string* why) {
  const char* stats = std::getenv("ARVOS_GUI_STATS");
  stats_ = stats && *stats;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *why = std::string("no graphical session could be opened: ") + SDL_GetError();
    return false;
  }
  // SDL may have set its own handlers while it connected.
  CatchLostConnection(kTrouble);
  WatchForDestruction();
  if (!OpenFonts(&fonts_, why)) return false;
  host_->SetScreen(width_, height_, fonts_.units);
  title_ = HostTitle({}, host_->DesktopAlone(), {});
  // Hidden until it has its size: the monitor it opens on chooses the factor.
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(width_),
                             static_cast<int>(height_), SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width_), static_cast<int>(height_), 32,
                                            SDL_PIXELFORMAT_RGB888);
  if (window_) {
    int factor = static_cast<int>(OpeningScale());
    if (factor > 1) {
      SDL_SetWindowSize(window_, static_cast<int>(width_) * factor, static_cast<int>(height_) * factor);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  if (!window_ || !surface_ || !OpenOutput()) {
    *why = std::string("the host window could not be made: ") + SDL_GetError();
    return false;
  }
  xwindow_ = XWindowOf(window_);
  Uint32 events = SDL_RegisterEvents(2);
  wakeEvent_ = events;
  quitEvent_ = events + 1;
  arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  wait_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  SetIcons();
  SDL_ShowWindow(window_);
  std::lock_guard lock(eventsMutex_);
  ready_ = true;
  return true;
}

void Screen::Close() {
  {
    std::lock_guard lock(eventsMutex_);
    ready_ = false;
  }
  WriteStats();
  if (titleIcon_) SDL_FreeSurface(titleIcon_);
  if (surface_) SDL_FreeSurface(surface_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (arrow_) SDL_FreeCursor(arrow_);
  if (wait_) SDL_FreeCursor(wait_);
  titleIcon_ = surface_ = nullptr;
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  arrow_ = wait_ = nullptr;
  CloseFonts(&fonts_);
  TTF_Quit();
  SDL_Quit();
}

// The program's icon (pointer 1) at two sizes: the host window's, and the title bars'.
void Screen::SetIcons() {
  auto elements = window::ReadBitmapArray(host_->ProgramPointerBytes(1));
  if (const auto* big = BestIcon(elements, width_, height_, 48)) {
    if (SDL_Surface* icon = IconSurface(*big)) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    }
  }
  if (const auto* small = BestIcon(elements, width_, height_, TitleHeight(fonts_) - 4)) titleIcon_ = IconSurface(*small);
}

// Pushes an event while the window's thread has SDL up; `once` (if given) is set on the way, so
// that one wake is pending at a time. An event pushed while the thread waits reaches it through
// the X server: it is watched until the thread wakes. A probe is pushed only to a thread that
// has waited kIdleProbe, and is timed from the moment it began to wait, when the server was last
// heard from: a server that freezes under an idle window is given up within kAnswerBound of its
// last answer, as one that freezes under a busy window is. It is never timed from further back
// than kIdleProbe, so that a probe sent late (the process itself was stopped, by Ctrl+Z, say)
// still has the rest of the bound to come back.
void Screen::Push(Uint32 type, std::atomic<bool>* once, bool probe) {
  std::lock_guard lock(eventsMutex_);
  if (!ready_ || lost_) return;
  auto now = Watchdog::Clock::now();
  if (probe && (!waiting_ || now - waitingSince_ < kIdleProbe)) return;
  if (once && once->exchange(true)) return;
  if (waiting_) watchdog_->Begin(Watchdog::kWake, probe ? std::max(waitingSince_, now - kIdleProbe) : now);
  SDL_Event event{};
  event.type = type;
  SDL_PushEvent(&event);
}

void Screen::Ask(bool quit) {
  std::lock_guard lock(wakerMutex_);
  (quit ? wantQuit_ : wantWake_) = true;
  wakerWake_.notify_all();
}

// A wake on its way is watched already: the next look comes a probe's time later.
Watchdog::Clock::time_point Screen::ProbeDue() {
  std::lock_guard lock(eventsMutex_);
  if (waiting_ && !wakePending_) return waitingSince_ + kIdleProbe;
  return Watchdog::Clock::now() + kIdleProbe;
}

void Screen::RunWaker() {
  for (;;) {
    Watchdog::Clock::time_point probeAt = ProbeDue();
    bool quit = false, wake = false;
    {
      std::unique_lock lock(wakerMutex_);
      wakerWake_.wait_until(lock, probeAt, [&] { return wantWake_ || wantQuit_ || wakerEnd_; });
      // A lost window is woken no more.
      if (wakerEnd_ || lost_) return;
      quit = std::exchange(wantQuit_, false);
      wake = std::exchange(wantWake_, false);
    }
    if (quit) Push(quitEvent_);
    else if (wake) Push(wakeEvent_, &wakePending_);
    else Push(wakeEvent_, &wakePending_, true);
  }
}

void Screen::StopWaker() {
  {
    std::lock_guard lock(wakerMutex_);
    wakerEnd_ = true;
    wakerWake_.notify_all();
  }
  if (!waker_.joinable()) return;
  if (lost_) waker_.detach();
  else waker_.join();
}

void Screen::Wake() {
  dirty_ = true;
  Ask(false);
}

void Screen::Idle() { Ask(false); }

bool Screen::Finish() {
  if (!thread_.joinable()) return !lost_;
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
    return true;
  }
  Ask(true);
  bool ended = false;
  {
    // The quit is watched as every wake: a thread that does not end in time is given up.
    std::unique_lock lock(openMutex_);
    openWake_.wait(lock, [&] { return ended_ || lost_; });
    ended = ended_;
  }
  watchdog_->Stop();
  StopWaker();
  if (!ended) {
    thread_.detach();
    return false;
  }
  thread_.join();
  Screen* self = this;
  gScreen.compare_exchange_strong(self, nullptr);
  return true;
}

// Only the calls into SDL are watched, never the host's work the thread does between them (a
// module tried for its icons may take long).
void Screen::Run() {
  // The first frame is drawn while the window is being mapped, as its exposure would show it.
  if (dirty_.exchange(false)) Redraw();
  SDL_Event event;
  for (;;) {
    // Told meanwhile that the server refused a request or that the window is gone: the thread
    // closes its window and ends.
    if (GivenUp()) return;
    {
      std::lock_guard lock(eventsMutex_);
      waiting_ = true;
      waitingSince_ = Watchdog::Clock::now();
    }
    bool got = SDL_WaitEvent(&event);
    {
      std::lock_guard lock(eventsMutex_);
      waiting_ = false;
      watchdog_->End(Watchdog::kWake);
    }
    // A thread given up as stuck that wakes with its session serves no more.
    if (!got || event.type == quitEvent_ || GivenUp()) return;
    if (event.type == wakeEvent_) wakePending_ = false;
    else Handle(event);
    // A batch of events is taken before drawing once.
    bool more = false;
    {
      Stretch pump(watchdog_.get());
      more = SDL_PollEvent(nullptr);
    }
    if (more) continue;
    if (dirty_.exchange(false)) {
      askPointer_ = true;
      Redraw();
    }
    UpdatePointer();
  }
}

void Screen::UpdatePointer() {
  if (!askPointer_) return;
  bool asked = false;
  bool wait = host_->WantsWaitPointer(&asked);
  if (asked) askPointer_ = false;
  if (wait != waitShown_) {
    waitShown_ = wait;
    Stretch setting(watchdog_.get());
    SDL_SetCursor(wait ? wait_ : arrow_);
  }
}

const window::Bitmap* Screen::BitmapOf(std::uint32_t handle) {
  auto it = bitmaps_.find(handle);
  if (it == bitmaps_.end()) it = bitmaps_.emplace(handle, window::ReadBitmap(host_->BitmapBytes(handle))).first;
  return &it->second;
}

namespace {

// More rectangles than this are uploaded as their bounding box.
constexpr std::size_t kMostRects = 8;

}  // namespace

// Draws and uploads only what differs from the screen shown: the rest keeps its pixels.
void Screen::Redraw() {
  double start = ThreadCpuMs();
  window::Scene next = host_->Snapshot();
  bool desktopMoved = false;
  if (std::uint64_t stamp = host_->DesktopStamp(); stamp != desktopStamp_) {
    desktopStamp_ = stamp;
    hostDesktop_ = host_->Desktop();
    KeepCascade();
    ForgetGone();
    desktopMoved = true;
  }
  // A question of the desktop's own takes the input from it, what the pointer held included; a
  // program's window that takes the keys closes the icon's menu, which would want them.
  if (!next.desktopEnabled) LetGo();
  else if (!next.desktopKeys && desktopInput_.Menu().object) desktopInput_.CloseMenu(), dirty_ = true;
  desktopInput_.SetAlone(host_->DesktopAlone());
  // The desktop is copied only when it or a window the pointer holds moved: a frame of a dialog
  // alone costs nothing of it.
  desktopMoved = desktopMoved || livePlaces_ != livePlacesDrawn_;
  DesktopView desktop = desktopMoved ? ShownDesktop() : DesktopView{};
  ScreenState state = State();
  // The scene this frame shows, not the one before: a program's window that became active now
  // takes the active title from the front folder in the same frame.
  state.desktopActive = next.desktopKeys;
  Damage damage;
  damage.whole = std::exchange(whole_, false);
  if (!damage.whole) {
    damage = SceneDamage(scene_, next, fonts_, drawnState_.menuOpen, state.menuOpen);
    if (desktopMoved || !(state == drawnState_))
      DesktopDamage(desktop_, desktopMoved ? desktop : desktop_, drawnState_, state, fonts_, static_cast<int>(width_),
                    static_cast<int>(height_), &damage);
  }
  if (desktopMoved) desktop_ = std::move(desktop);
  livePlacesDrawn_ = livePlaces_;
  scene_ = std::move(next);
  drawnState_ = state;
  UpdateTitle();
  if (damage.Empty()) return ShowRefusal();
  std::vector<SDL_Rect> rects = damage.whole ? std::vector<SDL_Rect>{{0, 0, static_cast<int>(width_), static_cast<int>(height_)}}
                                             : std::move(damage.rects);
  Coalesce(&rects, kMostRects);
  Images images{[this](std::uint32_t handle) { return BitmapOf(handle); }, titleIcon_};
  for (const SDL_Rect& area : rects)
    DrawScreen(surface_, scene_, desktop_, fonts_, images, drawnState_, &area);
  ++frames_;
  Upload(rects);
  NoteFrame(ThreadCpuMs() - start);
  ShowRefusal();
}

void Screen::NoteInput() {
  if (!stats_ || inputPending_) return;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  inputPending_ = true;
  inputAt_ = static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  inputFrames_ = frames_;
  const window::SceneFrame* active = scene_.Frame(scene_.active);
  inputFrame_ = active ? std::optional<window::SceneFrame>(*active) : std::nullopt;
}

// For the benchmarks that time a start: the moment the first frame was on the screen, on the
// monotonic clock every process shares, written at once, while the program goes on.
void Screen::NoteFirstFrameClock() {
  const char* stats = std::getenv("ARVOS_GUI_STATS");
  if (!stats || !*stats) return;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  if (std::FILE* file = std::fopen(stats, "a")) {
    std::fprintf(file, "first_frame_clock_ms %.3f\n", static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6);
    std::fclose(file);
  }
}

void Screen::NoteFrame(double cpuMs) {
  frameMs_ += cpuMs;
  if (frames_ == 1) {
    firstFrameMs_ = cpuMs;
    NoteFirstFrameClock();
  }
  if (!inputPending_) return;
  const window::SceneFrame* active = scene_.Frame(scene_.active);
  bool same = active && inputFrame_ && active->frame == inputFrame_->frame && active->controls == inputFrame_->controls;
  if (same) return;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  inputPending_ = false;
  ++inputs_;
  inputMsTotal_ += static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6 - inputAt_;
  inputFramesTotal_ += frames_ - inputFrames_;
}

// For the benchmarks, one line a run: the frames drawn and their processor time (the first, which
// draws everything, also alone), the opening's,
// and the inputs whose effect was shown, with the time and frames each took in all.
void Screen::WriteStats() {
  const char* stats = std::getenv("ARVOS_GUI_STATS");
  if (!stats || !*stats) return;
  if (std::FILE* file = std::fopen(stats, "a")) {
    std::fprintf(file, "frames %lu opening_ms %.3f frame_ms %.3f first_frame_ms %.3f inputs %lu input_ms %.3f input_frames %lu\n",
                 frames_, openingMs_, frameMs_, firstFrameMs_, inputs_, inputMsTotal_, inputFramesTotal_);
    std::fclose(file);
  }
}

unsigned Screen::OpeningScale() {
  if (scale_ != 0) return scale_;
  return ChosenScale(MonitorOf(window_), static_cast<int>(width_), static_cast<int>(height_));
}

void Screen::UpdateTitle() {
  std::string title = HostTitle(scene_, host_->DesktopAlone(), title_);
  if (title == title_) return;
  title_ = std::move(title);
  Stretch naming(watchdog_.get());
  SetWindowTitle(window_, title_);
}

// The window manager makes the window the monitor's size, and the resize shows the screen anew.
void Screen::ToggleFullscreen() {
  Stretch asking(watchdog_.get());
  SDL_SetWindowFullscreen(window_, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Present();
}

// Back from the host window's pixels to the screen's: a press in the black around it is on
// nothing, a drag that left it goes on from the nearest edge.
bool Screen::ToScreen(int windowX, int windowY, int* x, int* y, bool clamp) const {
  return ScreenPoint(shown_, static_cast<int>(width_), static_cast<int>(height_), windowX, windowY, clamp, x, y);
}

void Screen::Handle(const SDL_Event& event) {
  if (WindowDestroyed(event, xwindow_)) {
    Lose(kDestroyed);
    return;
  }
  switch (event.type) {
    case SDL_KEYDOWN:
      NoteInput();
      HandleKey(event.key);
      break;
    case SDL_TEXTINPUT: HandleText(event.text.text); break;
    case SDL_MOUSEBUTTONDOWN: {
      int x = 0, y = 0;
      if (!ToScreen(event.button.x, event.button.y, &x, &y)) break;
      if (event.button.button == SDL_BUTTON_LEFT) HandleClick(x, y, event.button.clicks);
      else if (event.button.button == SDL_BUTTON_RIGHT) HandleRightPress(x, y);
      break;
    }
    case SDL_MOUSEBUTTONUP: {
      int x = 0, y = 0;
      if (event.button.button == SDL_BUTTON_LEFT && ToScreen(event.button.x, event.button.y, &x, &y, true))
        HandleRelease(x, y);
      break;
    }
    case SDL_MOUSEWHEEL: {
      int wx = 0, wy = 0, x = 0, y = 0;
      SDL_GetMouseState(&wx, &wy);
      int rows = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? event.wheel.y : -event.wheel.y;
      if (rows != 0 && ToScreen(wx, wy, &x, &y)) HandleWheel(x, y, rows);
      break;
    }
    case SDL_MOUSEMOTION: {
      askPointer_ = true;
      int x = 0, y = 0;
      if (press_.kind != Press::kNone && ToScreen(event.motion.x, event.motion.y, &x, &y, true)) HandlePointerMove(x, y);
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        if (!host_->CloseRequest()) host_->EndHost();
      } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        Stretch presenting(watchdog_.get());
        Present();
      }
      break;
    default: break;
  }
}

}  // namespace arvos::display::gui

extern "C" __attribute__((visibility("default"))) arvos::display::GuiScreen* ArvosGuiCreate(
    arvos::display::GuiHost* host) {
  return new arvos::display::gui::Screen(host);
}
