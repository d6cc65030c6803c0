// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One program a program folder. Two programs on one folder would both write its Config.ini, the
// last to close undoing the other's choices; so a start on a folder where the program runs
// already asks that program to bring its main window to the front, and ends.
//
// The claim is an exclusive lock (flock) on a file of the user's runtime folder named by the
// program folder's path, held as long as the program runs: the system lets go of it when the
// process ends in any way, so a crash leaves nothing that stops the next start. Beside the
// lock lies a named pipe the running program listens on; a later start writes a line into it.
// Programs on different folders take different locks and know nothing of one another.

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>

namespace velmora::kit {

class TSingleInstance : public QObject {
 public:
  // Claims `programFolder` (any spelling of the folder's full path; trailing separators do
  // not count) for this process, or, when another holds it, calls that one. The files go into
  // `runtimeFolder`, or when it is empty, $XDG_RUNTIME_DIR where that is a folder of the user's,
  // else the temporary folder.
  explicit TSingleInstance(const std::string& programFolder, const std::string& runtimeFolder = {});
  ~TSingleInstance() override;
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  // Whether this process holds the folder. False only when another process holds it (and has
  // been called); a folder whose lock cannot be taken at all is not guarded, and true.
  bool First() const { return first_; }
  // Run in the holding process, by the event loop, each time a later start calls.
  void OnCall(std::function<void()> handler) { onCall_ = std::move(handler); }

  // The lock file's path for a program folder (the pipe's is this with ".call" for ".lock").
  static std::string LockPath(const std::string& programFolder, const std::string& runtimeFolder);

 private:
  void Listen(const std::string& pipe);
  bool Call(const std::string& pipe) const;
  void Drain();

  bool first_ = true;
  int lockFd_ = -1;
  int pipeFd_ = -1;
  std::string pipePath_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> onCall_;
};

// Brings a window to the front: shown, not minimised, raised and active.
void BringToFront(QWidget& window);

}  // namespace velmora::kit
