// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object: owns the seams (time, random draw, error report,
// dialogs, screen resolution), the program folder, the translators of the user's language, and
// the main window, and runs the event loop.

#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "kit/dialogs/ErrorReport.h"
#include "kit/forms/Language.h"
#include "kit/forms/Seams.h"
#include "kit/time/Scheduler.h"

namespace velmora::kit {

class TForm;

struct Seams {
  std::unique_ptr<Scheduler> scheduler;
  std::unique_ptr<RandomSource> random;
  std::unique_ptr<ReportPresenter> report;
  std::unique_ptr<DialogDriver> dialogs;
  std::unique_ptr<ScreenMetrics> screen;
  // Empty: the folder of the running executable.
  std::string programFolder;
  // The locale whose language the program speaks: by default the default locale, which is the
  // user's (from LANG and its kin) unless QLocale::setDefault changed it.
  QLocale locale;
};

class TApplication {
 public:
  // A Qt application must exist already. Any seam left empty is the production one.
  explicit TApplication(Seams seams = {});
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Creates a window and runs its creation handler; the first one created
  // becomes the main window. `reference` is set before the handler runs.
  template <class Form>
  void CreateForm(Form*& reference) {
    reference = new Form();
    if (!mainForm_) mainForm_ = reference;
    reference->DoCreate();
  }

  // Shows the main window and dispatches events until it closes.
  int Run();
  // Ends the event loop (the main window's closing does this).
  void Terminate();
  // Whether the program has been told to end.
  bool Terminating() const { return terminating_; }

  TForm* MainForm() const;
  const QString& Title() const { return report_.Title(); }
  // The program folder, ending with a separator.
  const std::string& ProgramFolder() const { return programFolder_; }

  Scheduler& Clock() { return *seams_.scheduler; }
  RandomSource& Random() { return *seams_.random; }
  DialogDriver& Dialogs() { return *seams_.dialogs; }
  const ScreenMetrics& Screen() const { return *seams_.screen; }
  ErrorReport& Report() { return report_; }

  // Runs a handler the way the event loop does: a failure ends the handler
  // and goes to the error report, offering `alternative` beside OK when it has
  // a caption. Returns whether it ran to its end.
  bool Dispatch(const std::function<void()>& handler, ReportAlternative alternative = {});

 private:
  Seams seams_;
  // Made before anything that shows a text, and removed after it.
  Translations translations_;
  std::string programFolder_;
  ErrorReport report_;
  // Held weakly: a main window deleted before the application, as tests do, must leave no
  // pointer to freed memory behind, and the next window created becomes the main one.
  QPointer<TForm> mainForm_;
  bool terminating_ = false;
};

// The one application object, as long as it exists.
extern TApplication* Application;

}  // namespace velmora::kit
