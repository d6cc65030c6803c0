// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/X11Session.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

// Xlib comes last: its macros (None, Bool, Status, ...) would clash with the
// headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace velmora::e2e {

namespace fs = std::filesystem;

namespace {

// Xlib's default error handler ends the process; a window that vanishes
// between two requests is normal here, so errors are only noted.
int lastXError = 0;
int NoteXError(::Display*, XErrorEvent* event) {
  lastXError = event->error_code;
  return 0;
}

std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Forks and execs `argv` (argv[0] a full path) in a new process group, with
// stdin from /dev/null and stdout and stderr to the given descriptors (or
// /dev/null), as the account's user when one is given. The child dies with
// the test process, so that a crash of the test leaves no server behind.
pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> env, const std::string& cwd,
            int outFd, int errFd, const Account* account = nullptr) {
  std::vector<char*> args = CStrings(argv);
  std::vector<char*> envp = CStrings(env);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    if (account &&
        (setgroups(0, nullptr) != 0 || setresgid(account->gid, account->gid, account->gid) != 0 ||
         setresuid(account->uid, account->uid, account->uid) != 0)) {
      _exit(126);
    }
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(outFd >= 0 ? outFd : devNull, 1);
    dup2(errFd >= 0 ? errFd : devNull, 2);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  // Set here too, so that the group exists before the parent signals it.
  if (pid > 0) setpgid(pid, pid);
  return pid;
}

std::string Resolve(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  return FindInPath(program);
}

std::string MakeTempDir(const char* pattern) {
  std::string path = (fs::temp_directory_path() / pattern).string();
  if (!mkdtemp(path.data())) return {};
  return fs::canonical(path).string();
}

bool FileExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The pid that an X server wrote into its lock file.
pid_t LockOwner(int display) {
  std::ifstream lock("/tmp/.X" + std::to_string(display) + "-lock");
  long pid = 0;
  lock >> pid;
  return static_cast<pid_t>(pid);
}

std::string WindowText(WindowId window) {
  return std::to_string(window);
}

}  // namespace

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    std::string candidate = std::string(folder).append("/").append(name);
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// ---------------------------------------------------------------------------
// ChildProcess

ChildProcess::ChildProcess(ChildProcess&& other) noexcept {
  *this = std::move(other);
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    Kill();
    pid_ = std::exchange(other.pid_, -1);
    started_ = other.started_;
    status_ = std::exchange(other.status_, std::nullopt);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  Kill();
}

bool ChildProcess::Reap(bool block) {
  if (status_) return true;
  if (pid_ <= 0) return false;
  int raw = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &raw, block ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done != pid_) return false;
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return true;
}

bool ChildProcess::Running() {
  return pid_ > 0 && !Reap(false);
}

std::optional<int> ChildProcess::WaitExit(milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  WaitUntil([this] { return Reap(false); }, timeout);
  return status_;
}

void ChildProcess::Kill() {
  if (pid_ <= 0) return;
  // A process that has already ended is left alone, group and all: once its
  // group is empty, the group's id may belong to someone else.
  if (!Reap(false)) {
    kill(-pid_, SIGTERM);
    if (!WaitUntil([this] { return Reap(false); }, milliseconds(3000))) {
      kill(-pid_, SIGKILL);
      Reap(true);
    }
    // Whatever else was in the group goes too; the id cannot have been
    // taken again in the moment since the leader was reaped.
    kill(-pid_, SIGKILL);
  }
  pid_ = -1;
}

// ---------------------------------------------------------------------------
// ProgramFolder

ProgramFolder::ProgramFolder(const std::string& executable, const std::string& name)
    : root_(MakeTempDir("velmora-e2e-XXXXXX")) {
  if (root_.empty()) throw std::runtime_error("cannot make a temporary program folder");
  path_ = root_ + "/" + name;
  fs::create_directories(path_ + "/To_read");
  fs::copy_file(executable, Executable(), fs::copy_options::overwrite_existing);
  fs::permissions(Executable(), fs::perms::owner_all, fs::perm_options::add);
}

ProgramFolder::~ProgramFolder() {
  std::error_code ignored;
  if (!root_.empty()) fs::remove_all(root_, ignored);
}

std::string ProgramFolder::WriteText(const std::string& name, const std::string& bytes) const {
  WriteFile("To_read/" + name, bytes);
  return path_ + "/To_read/" + name;
}

void ProgramFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
  std::ofstream out(path_ + "/" + relative, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> ProgramFolder::ReadFile(const std::string& relative) const {
  std::ifstream in(path_ + "/" + relative, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

Account ProgramFolder::OpenTo(uid_t uid, gid_t gid) const {
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  Account account{uid, gid, root_ + "/home"};
  fs::create_directory(account.home);
  if (chown(account.home.c_str(), uid, gid) != 0) {
    throw std::runtime_error("cannot give the user a home: " + std::string(strerror(errno)));
  }
  fs::permissions(account.home, fs::perms::owner_all);
  return account;
}

// ---------------------------------------------------------------------------
// X11Session: the connection

struct X11Session::Connection {
  ::Display* display = nullptr;
  ::Window root = 0;

  ~Connection() {
    if (display) XCloseDisplay(display);
  }

  Atom Intern(const char* name) const { return XInternAtom(display, name, False); }

  // A property of 32-bit items (windows, atoms, cardinals), as Xlib hands
  // them out: one long an item.
  std::vector<unsigned long> Longs(::Window window, const char* name) const {
    std::vector<unsigned long> values;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    lastXError = 0;
    if (XGetWindowProperty(display, window, Intern(name), 0, 4096, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
      if (format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.assign(items, items + count);
      }
      XFree(data);
    }
    return values;
  }

  std::optional<std::string> Text(::Window window, const char* name) const {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, Intern(name), 0, 65536, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) != Success ||
        !data) {
      return std::nullopt;
    }
    std::optional<std::string> text;
    if (format == 8) text = std::string(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return text;
  }
};

X11Session::X11Session() : x_(std::make_unique<Connection>()) {}

X11Session::~X11Session() {
  // The connection goes first: Xlib ends the process when its server dies
  // under it.
  x_.reset();
  windowManager_.Kill();
  server_.Kill();
  std::error_code ignored;
  if (!tempDir_.empty()) fs::remove_all(tempDir_, ignored);
}

std::unique_ptr<X11Session> X11Session::Start(std::string& problem, bool& noServer,
                                              const Desktop& desktop) {
  noServer = false;
  const std::string xvfb = FindInPath("Xvfb");
  if (xvfb.empty()) {
    noServer = true;
    problem = "no X server can be started: Xvfb is not installed (scripts/deps.sh installs it)";
    return nullptr;
  }
  std::vector<const char*> tools = {"openbox", "xdotool"};
  if (desktop.screens.size() > 1) tools.push_back("xrandr");
  if (desktop.dpi > 0) tools.push_back("xrdb");
  for (const char* tool : tools) {
    if (FindInPath(tool).empty()) {
      problem = std::string(tool) + " is not installed (scripts/deps.sh installs it)";
      return nullptr;
    }
  }
  XSetErrorHandler(NoteXError);

  std::unique_ptr<X11Session> session(new X11Session());
  session->tempDir_ = MakeTempDir("velmora-x11-XXXXXX");
  QSize whole(0, 0);
  for (const QSize screen : desktop.screens) {
    session->screens_.emplace_back(QPoint(whole.width(), 0), screen);
    whole = QSize(whole.width() + screen.width(), std::max(whole.height(), screen.height()));
  }
  const std::string serverScreen =
      std::to_string(whole.width()) + "x" + std::to_string(whole.height()) + "x24";
  const std::string serverLog = session->tempDir_ + "/Xvfb.log";

  const int first = 80 + static_cast<int>(getpid() % 100);
  for (int attempt = 0; attempt < 40 && !session->x_->display; ++attempt) {
    const int n = 80 + (first - 80 + attempt) % 400;
    const std::string name = ":" + std::to_string(n);
    if (FileExists("/tmp/.X11-unix/X" + std::to_string(n)) ||
        FileExists("/tmp/.X" + std::to_string(n) + "-lock")) {
      continue;
    }
    const int log = open(serverLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<std::string> argv = {xvfb,         name,        "-screen", "0",
                                     serverScreen, "-nolisten", "tcp",     "-noreset"};
    if (desktop.fps > 0) argv.insert(argv.end(), {"-fakescreenfps", std::to_string(desktop.fps)});
    ChildProcess server(Spawn(argv, {"PATH=/usr/bin:/bin"}, "/", log, log), Clock::now());
    if (log >= 0) close(log);
    if (!server.Valid()) continue;
    // The server answers once it listens; another server that took the
    // number first makes ours end, so the lock file must name ours.
    ::Display* display = nullptr;
    WaitUntil([&] {
      if (!server.Running()) return true;
      display = XOpenDisplay(name.c_str());
      return display != nullptr;
    });
    if (display && (!server.Running() || LockOwner(n) != server.Pid())) {
      XCloseDisplay(display);
      display = nullptr;
    }
    if (!display) continue;
    session->display_ = name;
    session->x_->display = display;
    session->x_->root = XDefaultRootWindow(display);
    session->server_ = std::move(server);
  }
  if (!session->x_->display) {
    noServer = true;
    problem = "no X server can be started: Xvfb did not answer on any free display";
    return nullptr;
  }

  if (!session->Arrange(desktop, problem)) return nullptr;

  session->windowManager_ =
      session->Launch({"openbox", "--sm-disable"}, "/", session->tempDir_ + "/openbox.log");
  Connection& x = *session->x_;
  const bool managed = WaitUntil([&] {
    return !x.Longs(x.root, "_NET_SUPPORTING_WM_CHECK").empty() ||
           !session->windowManager_.Running();
  });
  if (!managed || !session->windowManager_.Running()) {
    problem = "openbox did not start on " + session->display_;
    return nullptr;
  }
  if (!session->SettleKeyboard()) {
    problem = "openbox did not answer on " + session->display_;
    return nullptr;
  }
  return session;
}

bool X11Session::SettleKeyboard() const {
  // The first key typed through XTEST moves the server's keyboard onto XTEST's own device, and
  // the server tells every client that the keyboard mapping changed. The window manager then
  // lets go of its key bindings and takes them again; a key pressed in between goes to the
  // focused window instead, so that an Alt+F4 typed at once would reach the program and close
  // nothing. So a key that does nothing is typed first, before any window is shown.
  if (!Run({"xdotool", "key", "shift"}).Ok()) return false;
  // The manager handles its events in order: once it has answered a request sent after the
  // mapping change, it has taken its bindings again. It answers a frame extents request by
  // setting the property on the window that asks, shown or not; one that comes while it is
  // still starting goes unanswered, so the request is made again until an answer comes.
  Connection& x = *x_;
  const ::Window probe = XCreateSimpleWindow(x.display, x.root, 0, 0, 1, 1, 0, 0, 0);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = probe;
  request.xclient.message_type = x.Intern("_NET_REQUEST_FRAME_EXTENTS");
  request.xclient.format = 32;
  const bool answered = WaitUntil(
      [&] {
        if (!x.Longs(probe, "_NET_FRAME_EXTENTS").empty()) return true;
        XSendEvent(x.display, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &request);
        XFlush(x.display);
        return false;
      },
      milliseconds(5000));
  XDestroyWindow(x.display, probe);
  XFlush(x.display);
  return answered;
}

bool X11Session::Arrange(const Desktop& desktop, std::string& problem) {
  // Each screen a monitor of the one X screen, as a desktop with two displays side by side
  // has them; the first takes the server's own output, whose monitor it replaces. The sizes in
  // millimetres are those of 96 pixels per inch.
  for (std::size_t i = 0; i < screens_.size() && screens_.size() > 1; ++i) {
    const QRect& screen = screens_[i];
    const auto mm = [](int pixels) { return std::to_string(pixels * 254 / 960); };
    const std::string geometry = std::to_string(screen.width()) + "/" + mm(screen.width()) + "x" +
                                 std::to_string(screen.height()) + "/" + mm(screen.height()) + "+" +
                                 std::to_string(screen.x()) + "+" + std::to_string(screen.y());
    const CommandResult set = Run({"xrandr", "--setmonitor", "velmora-" + std::to_string(i + 1),
                                   geometry, i == 0 ? "screen" : "none"});
    if (!set.Ok()) {
      problem = "xrandr could not make screen " + std::to_string(i + 1) + ": " + set.err;
      return false;
    }
  }
  if (desktop.dpi > 0) {
    // What a desktop's settings write for its programs; the preprocessor is not needed.
    const std::string resources = tempDir_ + "/Xresources";
    std::ofstream(resources) << "Xft.dpi: " << desktop.dpi << "\n";
    const CommandResult merged = Run({"xrdb", "-nocpp", "-merge", resources});
    if (!merged.Ok()) {
      problem = "xrdb could not set Xft.dpi: " + merged.err;
      return false;
    }
  }
  return true;
}

std::vector<std::string> X11Session::ChildEnvironment(const Account* account) const {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    const std::string_view key = text.substr(0, text.find('='));
    if (key == "DISPLAY" || key == "QT_QPA_PLATFORM" || key == "WAYLAND_DISPLAY" ||
        key == "XAUTHORITY" || key == "XDG_RUNTIME_DIR" || (account && key == "HOME")) {
      continue;
    }
    env.emplace_back(text);
  }
  env.push_back("DISPLAY=" + display_);
  // The test process itself runs on the offscreen platform; its children
  // are ordinary X clients.
  env.emplace_back("QT_QPA_PLATFORM=xcb");
  if (account) {
    env.push_back("HOME=" + account->home);
    env.push_back("XDG_RUNTIME_DIR=" + account->home);
  } else {
    env.push_back("XDG_RUNTIME_DIR=" + tempDir_);
  }
  return env;
}

QSize X11Session::ScreenSize() const {
  const int screen = XDefaultScreen(x_->display);
  return {XDisplayWidth(x_->display, screen), XDisplayHeight(x_->display, screen)};
}

// ---------------------------------------------------------------------------
// X11Session: commands and processes

CommandResult X11Session::Run(const std::vector<std::string>& argv, milliseconds timeout) const {
  CommandResult result;
  std::vector<std::string> args = argv;
  args[0] = Resolve(args[0]);
  if (args[0].empty()) {
    result.err = argv[0] + ": not found";
    return result;
  }
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  ChildProcess child(Spawn(args, ChildEnvironment(), "", out[1], err[1]), Clock::now());
  close(out[1]);
  close(err[1]);

  const auto deadline = Clock::now() + timeout;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int openPipes = 2;
  while (openPipes > 0 && child.Valid()) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      result.timedOut = true;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --openPipes;
      }
    }
  }
  for (auto& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  if (!result.timedOut) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (const auto status = child.WaitExit(std::max(left, milliseconds(0)))) {
      result.status = *status;
    } else {
      result.timedOut = true;
    }
  }
  return result;  // a child still running is killed here
}

ChildProcess X11Session::Launch(const std::vector<std::string>& argv, const std::string& cwd,
                                const std::string& logPath, const Account* account) const {
  std::vector<std::string> args = argv;
  args[0] = Resolve(args[0]);
  if (args[0].empty()) return {};
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const auto started = Clock::now();
  const pid_t pid = Spawn(args, ChildEnvironment(account), cwd, log, log, account);
  if (log >= 0) close(log);
  return {pid, started};
}

ChildProcess X11Session::StartProgram(const ProgramFolder& folder, const Account* account) const {
  return Launch({folder.Executable()}, folder.Path(), folder.LogPath(), account);
}

// ---------------------------------------------------------------------------
// X11Session: windows

std::vector<WindowId> X11Session::Windows() const {
  std::vector<WindowId> windows;
  for (const unsigned long window : x_->Longs(x_->root, "_NET_CLIENT_LIST")) {
    if (IsShown(window)) windows.push_back(window);
  }
  return windows;
}

std::vector<WindowId> X11Session::Stacking() const {
  std::vector<WindowId> windows;
  for (const unsigned long window : x_->Longs(x_->root, "_NET_CLIENT_LIST_STACKING")) {
    if (IsShown(window)) windows.push_back(window);
  }
  return windows;
}

bool X11Session::IsShown(WindowId window) const {
  XWindowAttributes attributes;
  lastXError = 0;
  return XGetWindowAttributes(x_->display, window, &attributes) != 0 && lastXError == 0 &&
         attributes.map_state == IsViewable;
}

std::vector<WindowId> X11Session::FindWindows(const std::string& nameRegex) const {
  const std::regex pattern(nameRegex);
  std::vector<WindowId> found;
  for (const WindowId window : Windows()) {
    if (std::regex_search(WindowName(window), pattern)) found.push_back(window);
  }
  return found;
}

std::optional<WindowId> X11Session::FindWindow(const std::string& nameRegex,
                                               milliseconds timeout) const {
  const std::regex pattern(nameRegex);
  return WaitForWindow(
      [&](WindowId window) { return std::regex_search(WindowName(window), pattern); }, timeout);
}

std::optional<WindowId> X11Session::WaitForWindow(const std::function<bool(WindowId)>& match,
                                                  milliseconds timeout) const {
  std::optional<WindowId> found;
  WaitUntil(
      [&] {
        for (const WindowId window : Windows()) {
          if (match(window)) {
            found = window;
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

bool X11Session::WaitGone(WindowId window, milliseconds timeout) const {
  return WaitUntil(
      [&] {
        const auto windows = Windows();
        return std::find(windows.begin(), windows.end(), window) == windows.end();
      },
      timeout);
}

std::string X11Session::WindowName(WindowId window) const {
  if (auto name = x_->Text(window, "_NET_WM_NAME")) return *name;
  return x_->Text(window, "WM_NAME").value_or("");
}

std::optional<pid_t> X11Session::WindowPid(WindowId window) const {
  const auto values = x_->Longs(window, "_NET_WM_PID");
  if (values.empty()) return std::nullopt;
  return static_cast<pid_t>(values.front());
}

std::optional<WindowId> X11Session::TransientFor(WindowId window) const {
  const auto values = x_->Longs(window, "WM_TRANSIENT_FOR");
  if (values.empty()) return std::nullopt;
  return values.front();
}

QRect X11Session::Geometry(WindowId window) const {
  XWindowAttributes attributes;
  lastXError = 0;
  if (XGetWindowAttributes(x_->display, window, &attributes) == 0 || lastXError) return {};
  int x = 0, y = 0;
  ::Window child = 0;
  XTranslateCoordinates(x_->display, window, x_->root, 0, 0, &x, &y, &child);
  if (lastXError) return {};
  return {x, y, attributes.width, attributes.height};
}

QMargins X11Session::FrameExtents(WindowId window) const {
  const auto values = x_->Longs(window, "_NET_FRAME_EXTENTS");
  if (values.size() < 4) return {};
  // left, right, top, bottom
  return QMargins(static_cast<int>(values[0]), static_cast<int>(values[2]),
                  static_cast<int>(values[1]), static_cast<int>(values[3]));
}

std::vector<std::string> X11Session::WindowState(WindowId window) const {
  std::vector<std::string> names;
  for (const unsigned long atom : x_->Longs(window, "_NET_WM_STATE")) {
    if (char* name = XGetAtomName(x_->display, atom)) {
      names.emplace_back(name);
      XFree(name);
    }
  }
  return names;
}

std::optional<WindowId> X11Session::ActiveWindow() const {
  const auto values = x_->Longs(x_->root, "_NET_ACTIVE_WINDOW");
  if (values.empty() || values.front() == 0) return std::nullopt;
  return values.front();
}

// ---------------------------------------------------------------------------
// X11Session: input and screenshots

bool X11Session::Activate(WindowId window) const {
  if (ActiveWindow() != window &&
      !Run({"xdotool", "windowactivate", "--sync", WindowText(window)}, milliseconds(5000)).Ok()) {
    return false;
  }
  return WaitUntil([&] { return ActiveWindow() == window; }, milliseconds(5000));
}

bool X11Session::Keys(WindowId window, const std::vector<std::string>& keys) const {
  if (!Activate(window)) return false;
  // Without --window, xdotool types through XTEST into the focused window:
  // real input, as from a keyboard, not events sent to one window.
  std::vector<std::string> argv = {"xdotool", "key", "--clearmodifiers", "--delay", "30"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  return Run(argv).Ok();
}

bool X11Session::LockKeyboardGroup(int group) const {
  if (!XkbLockGroup(x_->display, XkbUseCoreKbd, static_cast<unsigned>(group))) return false;
  return WaitUntil([&] {
    XkbStateRec state{};
    return XkbGetState(x_->display, XkbUseCoreKbd, &state) == Success && state.group == group;
  });
}

bool X11Session::Click(WindowId window, QPoint at) const {
  if (!Activate(window)) return false;
  return Run({"xdotool", "mousemove", "--window", WindowText(window), std::to_string(at.x()),
              std::to_string(at.y()), "click", "1"})
      .Ok();
}

void X11Session::RequestClose(WindowId window) const {
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window;
  request.xclient.message_type = x_->Intern("WM_PROTOCOLS");
  request.xclient.format = 32;
  request.xclient.data.l[0] = static_cast<long>(x_->Intern("WM_DELETE_WINDOW"));
  request.xclient.data.l[1] = CurrentTime;
  XSendEvent(x_->display, window, False, NoEventMask, &request);
  // Handled by the server, so queued for the program, before this returns.
  XSync(x_->display, False);
}

QImage X11Session::Grab(const QRect& area) const {
  const QRect clipped = area.intersected(QRect(QPoint(0, 0), ScreenSize()));
  if (clipped.isEmpty()) return {};
  lastXError = 0;
  XImage* shot = XGetImage(x_->display, x_->root, clipped.x(), clipped.y(),
                           static_cast<unsigned>(clipped.width()),
                           static_cast<unsigned>(clipped.height()), ~0UL, ZPixmap);
  if (!shot) return {};
  QImage image;
  if (shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst && shot->red_mask == 0xff0000 &&
      shot->green_mask == 0xff00 && shot->blue_mask == 0xff) {
    image = QImage(reinterpret_cast<const uchar*>(shot->data), shot->width, shot->height,
                   shot->bytes_per_line, QImage::Format_RGB32)
                .copy();
  } else {
    // Any other visual, pixel by pixel through the masks.
    image = QImage(shot->width, shot->height, QImage::Format_RGB32);
    const auto channel = [](unsigned long pixel, unsigned long mask) {
      if (mask == 0) return 0;
      int shift = 0;
      while (!((mask >> shift) & 1)) ++shift;
      const unsigned long top = mask >> shift;
      return static_cast<int>(((pixel >> shift) & top) * 255 / top);
    };
    for (int y = 0; y < shot->height; ++y) {
      for (int x = 0; x < shot->width; ++x) {
        const unsigned long pixel = XGetPixel(shot, x, y);
        image.setPixel(x, y,
                       qRgb(channel(pixel, shot->red_mask), channel(pixel, shot->green_mask),
                            channel(pixel, shot->blue_mask)));
      }
    }
  }
  XDestroyImage(shot);
  return image;
}

struct Pinger::Connection {
  ::Display* display = nullptr;
  Atom protocols = 0;
  Atom ping = 0;
};

Pinger::Pinger(const std::string& display, WindowId window)
    : x_(std::make_unique<Connection>()), window_(window) {
  x_->display = XOpenDisplay(display.c_str());
  if (!x_->display) return;
  x_->protocols = XInternAtom(x_->display, "WM_PROTOCOLS", False);
  x_->ping = XInternAtom(x_->display, "_NET_WM_PING", False);
  // Qt answers to the root window, for those who watch its structure.
  XSelectInput(x_->display, DefaultRootWindow(x_->display), StructureNotifyMask);
  XSync(x_->display, False);
}

Pinger::~Pinger() {
  Stop();
  if (x_->display) XCloseDisplay(x_->display);
}

bool Pinger::Valid() const {
  return x_->display != nullptr;
}

void Pinger::Start() {
  running_ = true;
  thread_ = std::thread([this] { Run(); });
}

double Pinger::Stop() {
  running_ = false;
  if (thread_.joinable()) thread_.join();
  return longest_;
}

void Pinger::Run() {
  ::Display* x = x_->display;
  const Clock::time_point started = Clock::now();
  long serial = 0;
  while (running_) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = x_->protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(x_->ping);
    event.xclient.data.l[1] = ++serial;
    event.xclient.data.l[2] = static_cast<long>(window_);
    const Clock::time_point sent = Clock::now();
    XSendEvent(x, window_, False, NoEventMask, &event);
    XFlush(x);
    // The answer, then the rest of the 10 ms: the connection is waited on, never slept.
    bool answered = false;
    for (;;) {
      const double waited = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
      if (!answered && waited > longest_) {
        longest_ = waited;
        longestAt_ = std::chrono::duration<double, std::milli>(sent - started).count();
      }
      if ((answered && waited >= 10) || (!running_ && !answered)) break;
      while (XPending(x) > 0) {
        XEvent reply;
        XNextEvent(x, &reply);
        if (reply.type == ClientMessage && reply.xclient.data.l[0] == static_cast<long>(x_->ping) &&
            reply.xclient.data.l[1] == serial) {
          answered = true;
          ++answered_;
        }
      }
      pollfd fd{ConnectionNumber(x), POLLIN, 0};
      ::poll(&fd, 1, answered ? std::max(1, 10 - static_cast<int>(waited)) : 5);
    }
  }
}

}  // namespace velmora::e2e
