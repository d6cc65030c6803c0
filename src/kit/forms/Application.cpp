#include "kit/forms/Application.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include "kit/forms/Form.h"
#include "kit/text/Font.h"
#include "store/files/Paths.h"

namespace velmora::kit {

TApplication* Application = nullptr;

namespace {

std::string ExecutableFolder() {
  // Qt resolves the running executable's real path (links followed).
  return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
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
