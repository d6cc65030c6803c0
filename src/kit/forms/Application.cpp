// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/forms/Application.h"

#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <cstddef>

#include "kit/forms/Form.h"
#include "kit/text/Font.h"
#include "store/files/Paths.h"

namespace velmora::kit {

TApplication* Application = nullptr;

namespace {

// The folder of the running executable's real path (links followed), in the bytes the system
// names it by. Qt's applicationDirPath() goes through text and comes back empty for a folder
// whose name is not UTF-8, which would make the root the program folder.
std::string ExecutableFolder() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) {
      // No /proc to ask: Qt's answer is the best left.
      return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    }
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      break;
    }
    path.resize(path.size() * 2);  // the name may have been cut: read it again with more room
  }
  // An executable removed since it started is named with " (deleted)" after its name, which
  // leaves its folder as it was.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

QString ExecutableName() {
  return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

Seams Complete(Seams seams) {
  if (!seams.scheduler) seams.scheduler = MakeEventLoopScheduler();
  if (!seams.random) seams.random = MakeClockSeededRandom();
  if (!seams.report) seams.report = MakeMessageBoxPresenter();
  if (!seams.dialogs) seams.dialogs = MakeQtDialogDriver();
  if (!seams.screen) seams.screen = MakePrimaryScreenMetrics();
  return seams;
}

}  // namespace

TApplication::TApplication(Seams seams)
    : seams_(Complete(std::move(seams))),
      translations_(seams_.locale),
      programFolder_(store::WithSeparator(seams_.programFolder.empty() ? ExecutableFolder()
                                                                       : seams_.programFolder)),
      report_(*seams_.report, ApplicationTitle(ExecutableName())) {
  InstallFontSubstitutions();
  QApplication::setQuitOnLastWindowClosed(false);
  QGuiApplication::setApplicationDisplayName(QString());
  Application = this;
}

TApplication::~TApplication() {
  if (Application == this) Application = nullptr;
}

TForm* TApplication::MainForm() const {
  return mainForm_;
}

int TApplication::Run() {
  if (mainForm_) mainForm_->Show();
  return QApplication::exec();
}

void TApplication::Terminate() {
  terminating_ = true;
  QCoreApplication::quit();
}

bool TApplication::Dispatch(const std::function<void()>& handler, ReportAlternative alternative) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    report_.Report(e.what(), std::move(alternative));
  }
  return false;
}

}  // namespace velmora::kit
