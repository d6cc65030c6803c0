// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The end-to-end harness: a private X server with a window manager, the real
// program started in a program folder of its own, and what a user does and
// sees there (keys, clicks, windows, screenshots).
//
// What it offers, for scenarios to come:
//
//   X11Session::Start()      an Xvfb on a free display (1280 x 800, 24 bits) with
//                            openbox on it, or the reason why not, and whether
//                            that reason is that no X server can run here.
//                            Everything it started ends with it. A Desktop
//                            asks for screens side by side (monitors of one
//                            X screen, through xrandr) and for the resolution
//                            the desktop announces (Xft.dpi, through xrdb).
//   ProgramFolder            a temporary program folder: a copy of the executable,
//                            `To_read` with the texts a test writes, Config.ini.
//   StartProgram(folder)     runs the copy with the folder as current directory;
//                            the ChildProcess answers WaitExit(timeout) and ends
//                            the program when it is destroyed. With an Account,
//                            the program runs as that user (the folder opened
//                            to it with ProgramFolder::OpenTo).
//   Run(argv)                runs a command on the display (no shell) and
//                            returns its exit status and output.
//   Windows, FindWindow,     the managed, viewable top-level windows; waiting
//   WaitForWindow, WaitGone  for one by caption (a regular expression) or by any
//   Stacking                 test of its own; waiting for one to go; the
//                            windows from the bottom of the stack to its top.
//   WindowName, WindowPid,   caption, owning process, owner of a dialog,
//   TransientFor, Geometry,  client area in screen coordinates, the frame the
//   FrameExtents,            window manager adds, the _NET_WM_STATE atoms,
//   WindowState,             the window with the focus.
//   ActiveWindow
//   Activate, Keys, Click    real input (XTEST, through xdotool) to a window the
//                            window manager has activated; key names are
//                            xdotool's ("Tab", "shift+Tab", "Return", "alt+F4").
//   LockKeyboardGroup        switches the keyboard's layout group, as a layout switch does.
//   RequestClose             what a window's close box sends it.
//   Grab, GrabWindow         what is on the screen in a rectangle, or in a
//                            window's client area, as a QImage.
//   WaitUntil                polls a condition until it holds or a deadline
//                            passes: the only way the harness waits.
//
// Windows are observed through Xlib directly, because each screenshot or
// window search through the command-line tools costs 100 to 400 ms on this
// machine, which would blur the start-up benchmark and slow every poll.
// Note that Qt makes a new X window each time a hidden window is shown again,
// so a scenario looks a window up again after it reopens.

#include <sys/types.h>

#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velmora::e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long the harness waits for anything a user would see happen.
inline constexpr milliseconds kTimeout{10000};

// Polls `condition` every `interval` until it holds (true) or `timeout` has
// passed (false); the condition is tried once more at the deadline.
template <class Condition>
bool WaitUntil(Condition&& condition, milliseconds timeout = kTimeout,
               milliseconds interval = milliseconds(20)) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
}

// A top-level window, by its X id.
using WindowId = unsigned long;

// How a command ended and what it printed.
struct CommandResult {
  int status = -1;  // the exit status; 128 + the signal number when killed
  bool timedOut = false;
  std::string out;
  std::string err;
  bool Ok() const { return status == 0 && !timedOut; }
};

// A process started in a process group of its own, which is ended with it.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(pid_t pid, Clock::time_point started) : pid_(pid), started_(started) {}
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  bool Valid() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // The moment just before the process was forked.
  Clock::time_point Started() const { return started_; }
  bool Running();
  // The exit status once the process has ended (128 + signal when killed), or
  // nothing when it is still running at the deadline.
  std::optional<int> WaitExit(milliseconds timeout = kTimeout);
  // Ends the whole group: SIGTERM, then SIGKILL when it lingers.
  void Kill();

 private:
  bool Reap(bool block);

  pid_t pid_ = -1;
  Clock::time_point started_{};
  std::optional<int> status_;
};

// An ordinary user a program runs as, and the home it is given there (also its
// XDG_RUNTIME_DIR), which the user owns.
struct Account {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string home;
};

// A temporary program folder, removed with everything in it at the end:
// <root>/program/ (or another name's bytes) holds the executable's copy, To_read/ and
// Config.ini, and <root>/program.log what the program prints.
class ProgramFolder {
 public:
  explicit ProgramFolder(const std::string& executable, const std::string& name = "program");
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  // The program folder, as the program sees it (no trailing separator).
  const std::string& Path() const { return path_; }
  // The folder the program folder lies in.
  const std::string& Root() const { return root_; }
  std::string Executable() const { return path_ + "/Velmora"; }
  std::string LogPath() const { return root_ + "/program.log"; }
  // Writes a text into To_read and returns its full path.
  std::string WriteText(const std::string& name, const std::string& bytes) const;
  // Writes a file under the program folder (for instance "Config.ini").
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  std::optional<std::string> ReadFile(const std::string& relative) const;
  // Lets the user pass through to the program folder and run the program, as
  // an installed program folder does, and gives the user a home of its own
  // beside the folder.
  Account OpenTo(uid_t uid, gid_t gid) const;

 private:
  std::string root_;
  std::string path_;
};

// The screens and the resolution of a private desktop.
struct Desktop {
  // The screens' sizes, placed side by side from the left, tops aligned.
  std::vector<QSize> screens = {QSize(1280, 800)};
  // The pixels per inch announced to programs as Xft.dpi; 0 announces none (96).
  int dpi = 0;
  // The frames a second of the server's frame clock; 0 leaves Xvfb's own (60).
  int fps = 0;
};

// A private X server with a window manager, and the user's view of it.
class X11Session {
 public:
  // Starts Xvfb and openbox; on failure returns nothing, with the reason in
  // `problem` and `noServer` set when no X server can be started at all.
  static std::unique_ptr<X11Session> Start(std::string& problem, bool& noServer,
                                           const Desktop& desktop = {});
  ~X11Session();
  X11Session(const X11Session&) = delete;
  X11Session& operator=(const X11Session&) = delete;

  // ":N"
  const std::string& Display() const { return display_; }
  QSize ScreenSize() const;
  // The screens of the desktop, in the root window's pixels, left to right.
  const std::vector<QRect>& Screens() const { return screens_; }

  // Runs a program (found in PATH when the name has no "/") on this display
  // and waits for it up to `timeout`, then kills it.
  CommandResult Run(const std::vector<std::string>& argv, milliseconds timeout = kTimeout) const;
  // Starts a program on this display; its output goes to `logPath`.
  ChildProcess Launch(const std::vector<std::string>& argv, const std::string& cwd,
                      const std::string& logPath, const Account* account = nullptr) const;
  ChildProcess StartProgram(const ProgramFolder& folder, const Account* account = nullptr) const;

  // The managed top-level windows that are viewable now, oldest first.
  std::vector<WindowId> Windows() const;
  // The same windows in the window manager's stacking order, bottom first.
  std::vector<WindowId> Stacking() const;
  std::vector<WindowId> FindWindows(const std::string& nameRegex) const;
  std::optional<WindowId> FindWindow(const std::string& nameRegex,
                                     milliseconds timeout = kTimeout) const;
  std::optional<WindowId> WaitForWindow(const std::function<bool(WindowId)>& match,
                                        milliseconds timeout = kTimeout) const;
  bool IsShown(WindowId window) const;
  // Waits until the window is gone or no longer viewable.
  bool WaitGone(WindowId window, milliseconds timeout = kTimeout) const;

  // The caption (_NET_WM_NAME in UTF-8, else WM_NAME).
  std::string WindowName(WindowId window) const;
  std::optional<pid_t> WindowPid(WindowId window) const;
  std::optional<WindowId> TransientFor(WindowId window) const;
  // The client area in screen coordinates.
  QRect Geometry(WindowId window) const;
  // The frame the window manager puts round the client area.
  QMargins FrameExtents(WindowId window) const;
  std::vector<std::string> WindowState(WindowId window) const;
  std::optional<WindowId> ActiveWindow() const;

  // Asks the window manager to activate the window and waits until it is.
  bool Activate(WindowId window) const;
  // Activates the window, then types the keys into it, one after another.
  bool Keys(WindowId window, const std::vector<std::string>& keys) const;
  // Makes the keyboard type in group `group` (0 the first layout of `setxkbmap -layout us,ru`, 1
  // the second), as the user's layout switch does; whether the server took it.
  bool LockKeyboardGroup(int group) const;
  // Activates the window and clicks the left button at a client position.
  bool Click(WindowId window, QPoint at) const;
  // Sends the window the request to close that the window manager's close box sends; it
  // reaches the program before any input made after it.
  void RequestClose(WindowId window) const;

  // What the screen shows in a rectangle (clipped to the screen); a null
  // image when it cannot be read.
  QImage Grab(const QRect& area) const;
  QImage GrabWindow(WindowId window) const { return Grab(Geometry(window)); }

 private:
  struct Connection;
  X11Session();
  // Sets up the screens and the resolution the desktop asks for, before the window manager.
  bool Arrange(const Desktop& desktop, std::string& problem);
  // Types a key that does nothing and waits for the window manager to take its key bindings
  // again after the change of keyboard that the first typed key brings; false when it never
  // answers.
  bool SettleKeyboard() const;
  std::vector<std::string> ChildEnvironment(const Account* account = nullptr) const;

  std::string display_;
  std::string tempDir_;  // logs and the children's XDG_RUNTIME_DIR
  std::vector<QRect> screens_;
  std::unique_ptr<Connection> x_;
  ChildProcess server_;
  ChildProcess windowManager_;
};

// Answers to _NET_WM_PING, as a window manager asks whether a window is alive:
// from a connection of its own, the pinger sends a ping every 10 ms and times
// each answer, which the program sends to the root window.
class Pinger {
 public:
  Pinger(const std::string& display, WindowId window);
  ~Pinger();
  Pinger(const Pinger&) = delete;
  Pinger& operator=(const Pinger&) = delete;

  bool Valid() const;
  void Start();
  // Stops, and returns the longest time an answer took (a ping not answered
  // counts for as long as it went unanswered), in milliseconds.
  double Stop();
  int Answered() const { return answered_; }
  // When the ping answered last of all was sent, in milliseconds from Start.
  double LongestAt() const { return longestAt_; }

 private:
  void Run();

  struct Connection;
  std::unique_ptr<Connection> x_;
  WindowId window_;
  std::atomic<bool> running_{false};
  std::thread thread_;
  double longest_ = 0;
  double longestAt_ = 0;
  std::atomic<int> answered_{0};
};

// The full path of a program in PATH, or empty.
std::string FindInPath(const std::string& name);

}  // namespace velmora::e2e
