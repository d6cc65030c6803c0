// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up benchmark's baseline: a bare Qt Widgets window of the settings
// window's client size that paints one label where the sample label is, in
// the same font and colours, and does nothing else.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare window"));
  window.setFixedSize(292, 242);
  window.move(383, 196);

  QLabel label(QStringLiteral("Пример"), &window);
  label.setGeometry(8, 112, 273, 57);
  label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label.setAutoFillBackground(true);
  QPalette colours = label.palette();
  colours.setColor(QPalette::Window, QColor(255, 255, 0));
  colours.setColor(QPalette::WindowText, QColor(128, 128, 128));
  label.setPalette(colours);
  QFont font(QStringLiteral("Times New Roman"));
  font.setPixelSize(27);
  font.setBold(true);
  label.setFont(font);

  window.show();
  return app.exec();
}
