// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// velmora-notice: the window the `velmora` command shows when it cannot start the program,
// in the user's language. The command names the failure's kind and its paths:
//
//   velmora-notice <kind> [path...]           shows the notice and waits for OK
//   velmora-notice --print <kind> [path...]   writes its text to standard output instead
//
// The kinds are those of kit::CommandNotice. Exit status: 0 shown (or printed), 2 a kind not
// known.

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <cstdio>
#include <cstring>
#include <memory>

#include "kit/start/Notices.h"

int main(int argc, char** argv) {
  const bool print = argc > 1 && std::strcmp(argv[1], "--print") == 0;
  const int first = print ? 2 : 1;
  if (argc <= first) {
    std::fprintf(stderr, "usage: velmora-notice [--print] <kind> [path...]\n");
    return 2;
  }
  // Only the program's own name goes to Qt: the paths are the notice's.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  std::unique_ptr<QCoreApplication> application;
  if (print) {
    application = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
  } else {
    application = std::make_unique<QApplication>(qtArgc, qtArgv);
  }
  velmora::kit::InstallTranslation(*application, QStringLiteral("velmora"));
  // Qt's own texts (the OK button) in the user's language, when Qt's translations are there.
  velmora::kit::InstallTranslation(*application, QStringLiteral("qtbase"),
                                   QLibraryInfo::path(QLibraryInfo::TranslationsPath));

  QStringList details;
  for (int i = first + 1; i < argc; ++i) details << QString::fromLocal8Bit(argv[i]);
  const auto text = velmora::kit::CommandNotice(QString::fromLocal8Bit(argv[first]), details);
  if (!text) {
    std::fprintf(stderr, "velmora-notice: no notice of the kind %s\n", argv[first]);
    return 2;
  }
  if (print) {
    std::fputs(text->toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    return 0;
  }
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Velmora"), *text, QMessageBox::Ok);
  box.exec();
  return 0;
}
