// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Every test program starts here: widgets run on Qt's offscreen platform
// with a fixed 1920 × 1080 screen at 96 pixels per inch, and the program speaks English
// whatever the locale of the machine, unless a test asks for another language.

#include <gtest/gtest.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray ScreenLayoutFile() {
  const QString path = QDir::temp().filePath(
      QStringLiteral("velmora-test-screen-%1.json").arg(QCoreApplication::applicationPid()));
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    file.write(R"({"windowFrameMargins":false,"screens":[{"name":"s","x":0,"y":0,)"
               R"("width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
  }
  return QFile::encodeName(path);
}

// The offscreen platform's notes about what it cannot do are noise here.
void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.contains(QLatin1String("does not support")) ||
      message.startsWith(QLatin1String("QStandardPaths:")))
    return;
  if (type != QtDebugMsg) fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const QByteArray layout = ScreenLayoutFile();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + layout);
  qInstallMessageHandler(QuietHandler);
  QApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const int result = RUN_ALL_TESTS();
  QFile::remove(QFile::decodeName(layout));
  return result;
}
