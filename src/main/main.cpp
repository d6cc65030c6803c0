// The program entry: the application object, the settings window (the main
// window), the hidden display window, and the event loop. The font configuration
// is read meanwhile, while Qt opens the display.

#include <QApplication>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "kit/forms/Application.h"
#include "kit/text/FontSetup.h"

int main(int, char** argv) {
  velmora::kit::FontConfigurationReader fonts;
  // The program takes no arguments: Qt sees only the program's own name.
  int argc = 1;
  char* args[] = {argv[0], nullptr};
  QApplication qt(argc, args);
  fonts.Wait();

  velmora::kit::TApplication application;
  application.CreateForm(velmora::Form1);
  application.CreateForm(velmora::Form2);
  application.Run();
  return 0;
}
