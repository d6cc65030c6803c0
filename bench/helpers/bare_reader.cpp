// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The reading benchmark's baseline: a maximised window with a word-wrapped label that shows the
// next line of a text file every 100 ms on a precise timer, reading the file anew at every
// tick, in the colours and font of the program's display, and doing nothing else.

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  const QString path = QString::fromLocal8Bit(argv[1]);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare reader"));
  QPalette colours = window.palette();
  colours.setColor(QPalette::Window, QColor(255, 255, 0));
  colours.setColor(QPalette::WindowText, QColor(128, 128, 128));
  window.setPalette(colours);
  window.setAutoFillBackground(true);
  QLabel label(&window);
  label.setWordWrap(true);
  label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QFont font(QStringLiteral("Times New Roman"));
  font.setPixelSize(27);
  label.setFont(font);
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  int index = 0;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    const int top = window.height() * 2 / 5;
    label.setGeometry(0, top, window.width(), window.height() - top);
    label.setText(QString::fromLocal8Bit(lines.at(index % lines.size())).trimmed());
    ++index;
  });
  timer.start(100);
  window.showMaximized();
  return QApplication::exec();
}
