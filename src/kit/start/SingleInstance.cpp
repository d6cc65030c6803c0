// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/start/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace velmora::kit {
namespace {

// The folder's path without trailing separators, so that "/a/b/" and "/a/b" are one folder.
std::string Trimmed(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// FNV-1a over the path's bytes: a short name for any path, whatever its characters.
std::uint64_t Fingerprint(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// $XDG_RUNTIME_DIR when it is a folder of the user's that only the user may enter, else the
// temporary folder, where the files' names carry the user's id.
std::string DefaultRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat info {};
  if (runtime && runtime[0] == '/' && ::lstat(runtime, &info) == 0 && S_ISDIR(info.st_mode) &&
      info.st_uid == ::getuid()) {
    return runtime;
  }
  return QDir::tempPath().toStdString();
}

// Opens a file of the user's, not following a link, refusing one of another owner.
int OpenOwn(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_uid != ::getuid() || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string TSingleInstance::LockPath(const std::string& programFolder,
                                      const std::string& runtimeFolder) {
  char name[64];
  std::snprintf(name, sizeof name, "velmora-%u-%016llx.lock", unsigned(::getuid()),
                static_cast<unsigned long long>(Fingerprint(Trimmed(programFolder))));
  return Trimmed(runtimeFolder.empty() ? DefaultRuntimeFolder() : runtimeFolder) + "/" + name;
}

TSingleInstance::TSingleInstance(const std::string& programFolder,
                                 const std::string& runtimeFolder) {
  const std::string lock = LockPath(programFolder, runtimeFolder);
  const std::string pipe = lock.substr(0, lock.size() - 5) + ".call";
  lockFd_ = OpenOwn(lock);
  if (lockFd_ < 0) return;  // no place for a lock: the folder goes unguarded
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
    Listen(pipe);
    return;
  }
  ::close(lockFd_);
  lockFd_ = -1;
  if (errno != EWOULDBLOCK) return;
  first_ = false;
  Call(pipe);
}

TSingleInstance::~TSingleInstance() {
  notifier_.reset();
  if (pipeFd_ >= 0) {
    ::unlink(pipePath_.c_str());
    ::close(pipeFd_);
  }
  if (lockFd_ >= 0) ::close(lockFd_);
}

void TSingleInstance::Listen(const std::string& pipe) {
  // A pipe left by a program that crashed goes; the new one is only ours while we hold the lock.
  ::unlink(pipe.c_str());
  if (::mkfifo(pipe.c_str(), 0600) != 0) return;
  // Opened for writing too, so that it never reads as ended when a caller closes it.
  pipeFd_ = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (pipeFd_ < 0) return;
  pipePath_ = pipe;
  notifier_ = std::make_unique<QSocketNotifier>(pipeFd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Drain(); });
}

void TSingleInstance::Drain() {
  char bytes[256];
  bool called = false;
  while (::read(pipeFd_, bytes, sizeof bytes) > 0) called = true;
  if (called && onCall_) onCall_();
}

bool TSingleInstance::Call(const std::string& pipe) const {
  // The holder makes its pipe just after it takes the lock: a start in between waits for it, a
  // little while.
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + seconds(3);
  for (;;) {
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
      const bool written = ::write(fd, "front\n", 6) == 6;
      ::close(fd);
      return written;
    }
    if (steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

void BringToFront(QWidget& window) {
  window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace velmora::kit
