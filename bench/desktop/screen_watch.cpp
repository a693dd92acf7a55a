// The desktop benchmark's eyes and fingers on an X display: it starts a terminal and times its
// window's mapping and first drawn marker, times a step's marker after a word sent to the
// terminal's driver, and times keys (sent as the keyboard sends them) to the pixels they change.
// Markers are bars of one pure colour that the driver prints; the screen is read through shared
// memory so a look costs a few milliseconds.
//
//   screen_watch launch COLOUR -- PROGRAM ARGS...   prints "PID MAPPED_MS DRAWN_MS START_NS"
//     (START_NS: the launch on the wall clock, in ns, for times the terminal's own programs note)
//   screen_watch step FIFO WORD COLOUR               prints "MS"
//   screen_watch keys COUNT                          prints one "MS" a line per key
// COLOUR is red or green; a step and the keys wait at most two minutes for their marker.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMarkerWait = std::chrono::minutes(2);
/// A bar of 20 cells is thousands of pixels; a few hundred tell it from a stray glyph's edge.
constexpr long kMarkerPixels = 400;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "screen_watch: %s\n", why.c_str());
  std::exit(2);
}

enum class Colour { red, green };

Colour parse_colour(std::string_view name) {
  if (name == "red") return Colour::red;
  if (name == "green") return Colour::green;
  die("colour is red or green");
}

/// The whole screen through one shared-memory image.
class Screen {
 public:
  Screen() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) die("no display");
    if (!XShmQueryExtension(display_)) die("the display has no shared memory images");
    const int screen = DefaultScreen(display_);
    root_ = RootWindow(display_, screen);
    image_ = XShmCreateImage(display_, DefaultVisual(display_, screen), DefaultDepth(display_, screen), ZPixmap,
                             nullptr, &shm_, DisplayWidth(display_, screen), DisplayHeight(display_, screen));
    shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * image_->height, IPC_CREAT | 0600);
    if (shm_.shmid < 0) die("shmget failed");
    shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    shm_.readOnly = False;
    XShmAttach(display_, &shm_);
    XSync(display_, False);
    shmctl(shm_.shmid, IPC_RMID, nullptr);
  }
  ~Screen() {
    XShmDetach(display_, &shm_);
    XDestroyImage(image_);
    shmdt(shm_.shmaddr);
    XCloseDisplay(display_);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  Display* display() const { return display_; }
  Window root() const { return root_; }

  /// Pixels of the colour on the screen now.
  long count(Colour colour) {
    XShmGetImage(display_, root_, image_, 0, 0, AllPlanes);
    long found = 0;
    for (int y = 0; y < image_->height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(image_->data + static_cast<long>(y) * image_->bytes_per_line);
      for (int x = 0; x < image_->width; ++x) {
        const std::uint32_t p = row[x];
        const unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        const bool match = colour == Colour::red ? r > 200 && g < 60 && b < 60 : g > 200 && r < 60 && b < 60;
        found += match ? 1 : 0;
      }
    }
    return found;
  }

  /// Waits until the colour's marker is shown (or gone); false after two minutes.
  bool wait_for(Colour colour, bool shown) {
    const auto deadline = Clock::now() + kMarkerWait;
    while (Clock::now() < deadline) {
      if ((count(colour) >= kMarkerPixels) == shown) return true;
      usleep(500);
    }
    return false;
  }

 private:
  Display* display_;
  Window root_ = 0;
  XShmSegmentInfo shm_{};
  XImage* image_ = nullptr;
};

int launch(Colour colour, char** program) {
  Screen screen;
  XSelectInput(screen.display(), screen.root(), SubstructureNotifyMask);
  XSync(screen.display(), False);
  const auto start = Clock::now();
  const auto wall_start = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  const pid_t pid = fork();
  if (pid < 0) die("fork failed");
  if (pid == 0) {
    setsid();
    execvp(program[0], program);
    _exit(127);
  }
  std::optional<double> mapped;
  while (!mapped) {
    XEvent event;
    XNextEvent(screen.display(), &event);
    if (event.type != MapNotify) continue;
    XWindowAttributes attributes;
    // Menus, tooltips and a toast are small; the terminal's window is not.
    if (XGetWindowAttributes(screen.display(), event.xmap.window, &attributes) && attributes.width >= 300 &&
        attributes.height >= 200)
      mapped = ms_since(start);
  }
  if (!screen.wait_for(colour, true)) die("the first marker was never drawn");
  std::printf("%d %.1f %.1f %lld\n", pid, *mapped, ms_since(start), static_cast<long long>(wall_start.count()));
  return 0;
}

int step(const char* fifo, std::string_view word, Colour colour) {
  Screen screen;
  const int fd = open(fifo, O_WRONLY);
  if (fd < 0) die(std::string("cannot open ") + fifo);
  const std::string line = std::string(word) + "\n";
  const auto start = Clock::now();
  if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) die("the driver took no word");
  close(fd);
  if (!screen.wait_for(colour, true)) die("the step's marker was never drawn");
  std::printf("%.1f\n", ms_since(start));
  return 0;
}

/// Keys go through the XTEST extension, as xdotool sends them; the library is loaded at run time
/// so building needs no more headers than Xlib's.
using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);

int keys(int count) {
  Screen screen;
  void* xtest = dlopen("libXtst.so.6", RTLD_NOW);
  if (xtest == nullptr) die("libXtst.so.6 is missing (apt-get install libxtst6)");
  const auto fake_key = reinterpret_cast<FakeKey>(dlsym(xtest, "XTestFakeKeyEvent"));
  if (fake_key == nullptr) die("libXtst has no XTestFakeKeyEvent");
  const unsigned key = XKeysymToKeycode(screen.display(), XK_space);
  // The driver shows the red bar on every other key and takes it away on the next.
  bool shown = screen.count(Colour::red) >= kMarkerPixels;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    fake_key(screen.display(), key, True, 0);
    fake_key(screen.display(), key, False, 0);
    XFlush(screen.display());
    shown = !shown;
    if (!screen.wait_for(Colour::red, shown)) die("a key never changed the screen");
    std::printf("%.2f\n", ms_since(start));
  }
  // libXtst stays loaded: closing the display runs its hooks.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() >= 4 && args[0] == "launch" && args[2] == "--") return launch(parse_colour(args[1]), argv + 4);
  if (args.size() == 4 && args[0] == "step") return step(argv[2], args[2], parse_colour(args[3]));
  if (args.size() == 2 && args[0] == "keys") return keys(std::atoi(argv[2]));
  die("usage: screen_watch launch COLOUR -- PROGRAM... | step FIFO WORD COLOUR | keys COUNT");
}
