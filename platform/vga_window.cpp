// The window of the graphics screen, through SDL2.
//
// The window is shown and its events are read only when the program asks the
// BIOS keyboard for a key: the window's key source (dos::KeySource) pumps the
// events, shows the memory screen again when it or the palette has changed or
// the window was uncovered, and hands key presses over as BIOS keys. Closing
// the window counts as the Esc key. Keys that produce no keystroke on a PC
// (Shift, Ctrl, Alt and the lock keys on their own) are not passed on.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/keyboard.h"
#include "platform/vga_screen.h"
#include "platform/vga_window.h"

namespace vga {

namespace {

SDL_Window* window = nullptr;
SDL_Surface* frame = nullptr;  // the scaled screen, 32 bits per pixel
int scale = 1;
bool showsNothing = false;  // a video driver without a display or keyboard
bool closed = false;
bool exposed = true;
std::uint32_t shownVersion = 0;
std::uint8_t shownColours[16][3];
std::deque<int> keys;  // scan code * 256 + character code

// BIOS key codes of the keys that have one the program could care about;
// other keys give their character (when SDL knows one) and scan code 0.
int biosKeyOf(const SDL_Keysym& key) {
  switch (key.sym) {
    case SDLK_ESCAPE:
      return 0x011B;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 0x1C0D;
    case SDLK_BACKSPACE:
      return 0x0E08;
    case SDLK_TAB:
      return 0x0F09;
    case SDLK_SPACE:
      return 0x3920;
    case SDLK_UP:
      return 0x4800;
    case SDLK_DOWN:
      return 0x5000;
    case SDLK_LEFT:
      return 0x4B00;
    case SDLK_RIGHT:
      return 0x4D00;
    case SDLK_HOME:
      return 0x4700;
    case SDLK_END:
      return 0x4F00;
    case SDLK_PAGEUP:
      return 0x4900;
    case SDLK_PAGEDOWN:
      return 0x5100;
    case SDLK_INSERT:
      return 0x5200;
    case SDLK_DELETE:
      return 0x5300;
    default:
      break;
  }
  if (key.sym >= SDLK_F1 && key.sym <= SDLK_F10) return (0x3B + (key.sym - SDLK_F1)) << 8;
  if (key.sym >= 0x20 && key.sym < 0x7F) {
    int character = key.sym;
    if ((key.mod & KMOD_CTRL) != 0 && character >= 'a' && character <= 'z') {
      character = character - 'a' + 1;
    } else if ((key.mod & (KMOD_SHIFT | KMOD_CAPS)) != 0 && character >= 'a' && character <= 'z') {
      character = character - 'a' + 'A';
    }
    return character;
  }
  return -1;
}

bool isModifierOnly(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_MODE:
      return true;
    default:
      return false;
  }
}

void present() {
  if (window == nullptr || closed) return;
  std::uint8_t colours[16][3];
  for (std::uint8_t i = 0; i < 16; ++i) shownColour(i, colours[i]);
  const std::uint32_t now = screenVersion();
  if (!exposed && now == shownVersion && std::memcmp(colours, shownColours, sizeof colours) == 0) {
    return;
  }
  std::uint32_t mapped[16];
  for (int i = 0; i < 16; ++i) {
    mapped[i] = SDL_MapRGB(frame->format, colours[i][0], colours[i][1], colours[i][2]);
  }
  SDL_LockSurface(frame);
  for (int y = 0; y < kScreenHeight; ++y) {
    auto* row =
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(frame->pixels) +
                                         static_cast<std::size_t>(y * scale) * frame->pitch);
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint32_t value = mapped[pixelAt(x, y)];
      for (int i = 0; i < scale; ++i) row[x * scale + i] = value;
    }
    for (int i = 1; i < scale; ++i) {
      std::memcpy(static_cast<std::uint8_t*>(frame->pixels) +
                      static_cast<std::size_t>(y * scale + i) * frame->pitch,
                  row, static_cast<std::size_t>(kScreenWidth * scale) * 4);
    }
  }
  SDL_UnlockSurface(frame);
  if (SDL_Surface* target = SDL_GetWindowSurface(window)) {
    SDL_BlitSurface(frame, nullptr, target, nullptr);
    SDL_UpdateWindowSurface(window);
  }
  std::memcpy(shownColours, colours, sizeof colours);
  shownVersion = now;
  exposed = false;
}

void takeEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      if (!closed) keys.push_back(0x011B);
      closed = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        if (!closed) keys.push_back(0x011B);
        closed = true;
        SDL_HideWindow(window);
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 event.window.event == SDL_WINDOWEVENT_SHOWN ||
                 event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        exposed = true;
      }
      break;
    case SDL_KEYDOWN:
      if (closed || isModifierOnly(event.key.keysym.sym)) break;
      if (const int key = biosKeyOf(event.key.keysym); key >= 0) keys.push_back(key);
      break;
    default:
      break;
  }
}

// Reads the waiting events; when there is neither a key nor an event, waits a
// few milliseconds for one, so that a program polling the keyboard does not
// keep a processor busy.
void pumpEvents() {
  SDL_Event event;
  bool any = false;
  while (SDL_PollEvent(&event) != 0) {
    takeEvent(event);
    any = true;
  }
  present();
  if (!any && keys.empty() && !closed && SDL_WaitEventTimeout(&event, 10) != 0) {
    takeEvent(event);
    present();
  }
}

bool windowKeyReady() {
  pumpEvents();
  return !keys.empty();
}

int windowReadKey() {
  while (keys.empty() && !(closed || showsNothing)) pumpEvents();
  if (keys.empty()) return -1;
  const int key = keys.front();
  keys.pop_front();
  return key;
}

bool windowEnded() {
  return keys.empty() && (closed || showsNothing);
}

const dos::KeySource windowKeys = {windowKeyReady, windowReadKey, windowEnded};

bool showsNothingToAPerson(const char* driver) {
  return SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0 ||
         SDL_strcasecmp(driver, "evdev") == 0;
}

// libwayland finds its server through XDG_RUNTIME_DIR unless it is given a
// socket or an absolute path (and complains on the terminal when it cannot).
bool waylandReachable() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return (runtime != nullptr && *runtime != 0) || std::getenv("WAYLAND_SOCKET") != nullptr ||
         (display != nullptr && display[0] == '/');
}

// Starts SDL's video on the driver that SDL_VIDEODRIVER names, whatever it is;
// otherwise on the first of SDL's drivers, in SDL's order, that starts and
// shows a window to a person.
bool startVideo() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && *asked != 0) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* driver = SDL_GetVideoDriver(i);
    if (driver == nullptr || showsNothingToAPerson(driver)) continue;
    if (SDL_strcasecmp(driver, "wayland") == 0 && !waylandReachable()) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  }
  return false;
}

// The largest whole factor by which the screen still fits the usable area of
// the desktop (1 when even the plain size does not).
int fittingScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 1;
    usable.w = mode.w;
    usable.h = mode.h;
  }
  const int factor = std::min(usable.w / kScreenWidth, usable.h / kScreenHeight);
  return factor < 1 ? 1 : factor;
}

void shutDownVideo() {
  if (frame != nullptr) SDL_FreeSurface(frame);
  frame = nullptr;
  if (window != nullptr) SDL_DestroyWindow(window);
  window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

}  // namespace

bool openWindow(std::string_view title) {
  // The program keeps its own handling of Ctrl-C and termination.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The screen is copied to the window as it is; no 3D driver is needed.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!startVideo()) {
    SDL_Quit();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  showsNothing = driver == nullptr || showsNothingToAPerson(driver);
  scale = fittingScale();
  window =
      SDL_CreateWindow(std::string(title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_SHOWN);
  if (window != nullptr) {
    frame = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth * scale, kScreenHeight * scale, 32,
                                           SDL_PIXELFORMAT_XRGB8888);
  }
  if (window == nullptr || frame == nullptr) {
    shutDownVideo();
    return false;
  }
  closed = false;
  exposed = true;
  keys.clear();
  dos::attachKeySource(&windowKeys);
  present();
  return true;
}

void closeWindow() {
  dos::attachKeySource(nullptr);
  keys.clear();
  shutDownVideo();
}

}  // namespace vga
