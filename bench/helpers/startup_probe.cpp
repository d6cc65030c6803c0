// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A start of the program, step by step as its entry takes them, with a time
// stamp after each step, that ends once the settings window's sample label
// is painted. It exists to be profiled (callgrind, perf) beside the bare
// window's probe; the program itself knows nothing of it.

#include <QApplication>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "helpers/FirstPaint.h"
#include "kit/forms/Application.h"
#include "kit/text/FontSetup.h"

int main(int, char** argv) {
  using velmora::bench::Stamp;
  velmora::bench::SinceMain().start();
  velmora::kit::FontConfigurationReader fonts;
  int argc = 1;
  char* args[] = {argv[0], nullptr};
  QApplication qt(argc, args);
  Stamp("Qt application");
  fonts.Wait();
  Stamp("font configuration read");
  velmora::kit::TApplication application;
  Stamp("application object");
  application.CreateForm(velmora::Form1);
  Stamp("Form1 created (FormCreate run)");
  application.CreateForm(velmora::Form2);
  Stamp("Form2 created");
  velmora::bench::QuitAfterFirstPaint quit(*velmora::Form1->Label2, [](QObject*) { return true; });
  application.Run();
  return 1;  // never painted
}
