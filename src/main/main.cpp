// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry: the application object, the settings window (the main
// window), the hidden display window, and the event loop. The font configuration
// is read meanwhile, while Qt opens the display.
//
// Before the windows, two guards: a copy of the program whose installed program is gone says
// so and ends (exit status 5), and a start on a program folder where the program runs already
// brings that program's settings window to the front and ends (exit status 0).

#include <QApplication>
#include <QMessageBox>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "kit/forms/Application.h"
#include "kit/forms/Form.h"
#include "kit/start/Notices.h"
#include "kit/start/SingleInstance.h"
#include "kit/text/FontSetup.h"

namespace {

constexpr int kInstallationGone = 5;

}  // namespace

int main(int, char** argv) {
  velmora::kit::FontConfigurationReader fonts;
  // The program takes no arguments: Qt sees only the program's own name.
  int argc = 1;
  char* args[] = {argv[0], nullptr};
  QApplication qt(argc, args);
  fonts.Wait();

  velmora::kit::TApplication application;
  const std::string& folder = application.ProgramFolder();
  if (const auto gone = velmora::kit::VanishedInstallation(folder)) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Velmora"),
                    velmora::kit::VanishedInstallationNotice(folder, *gone), QMessageBox::Ok);
    box.exec();
    return kInstallationGone;
  }
  velmora::kit::TSingleInstance instance(folder);
  if (!instance.First()) return 0;
  instance.OnCall([&application] {
    if (velmora::kit::TForm* settings = application.MainForm()) {
      velmora::kit::BringToFront(*settings);
    }
  });

  application.CreateForm(velmora::Form1);
  application.CreateForm(velmora::Form2);
  application.Run();
  return 0;
}
