// The start-up benchmark's baseline: a bare Qt Widgets window of the settings
// window's client size that paints one label where the sample label is, in
// the same font and colours, and does nothing else. Given --probe, it stamps
// its steps and ends once the label is painted, to be profiled beside the
// program's own start-up probe.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QWidget>
#include <cstring>
#include <memory>

#include "helpers/FirstPaint.h"

int main(int argc, char** argv) {
  velmora::bench::SinceMain().start();
  const bool probe = argc > 1 && std::strcmp(argv[1], "--probe") == 0;
  QApplication app(argc, argv);
  if (probe) velmora::bench::Stamp("Qt application");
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

  std::unique_ptr<velmora::bench::QuitAfterFirstPaint> quit;
  if (probe) {
    velmora::bench::Stamp("window created");
    quit = std::make_unique<velmora::bench::QuitAfterFirstPaint>(label);
  }
  window.show();
  return app.exec();
}
