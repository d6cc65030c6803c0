// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The bare window of bare_window.cpp, built from that very file, ending once
// its label is painted: what profile_startup.sh runs beside the program's
// start-up probe.

#include <QCoreApplication>
#include <QLabel>

#include "helpers/FirstPaint.h"

#define main BareWindowMain
#include "helpers/bare_window.cpp"  // NOLINT(bugprone-suspicious-include): the very same window
#undef main

namespace {

// Runs as soon as the Qt application exists, before the window is made.
void WatchTheLabel() {
  velmora::bench::Stamp("Qt application");
  new velmora::bench::QuitAfterFirstPaint(*QCoreApplication::instance(), [](QObject* object) {
    return qobject_cast<QLabel*>(object) != nullptr;
  });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchTheLabel)

int main(int argc, char** argv) {
  velmora::bench::SinceMain().start();
  return BareWindowMain(argc, argv);
}
