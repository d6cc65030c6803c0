#pragma once
// The display window: the text label on a panel in the chosen colour and
// font, the picture that now and then stands in its place, and the timers
// that drive both.

#include <memory>

#include "kit/Form.h"
#include "kit/Image.h"
#include "kit/Label.h"
#include "kit/Panel.h"
#include "kit/Timer.h"

namespace velmora {

class TForm2 : public kit::TForm {
 public:
  TForm2();

  kit::TPanel* Panel1;
  kit::TLabel* Label1;
  kit::TImage* Image1;
  std::unique_ptr<kit::TTimer> Timer1;
  std::unique_ptr<kit::TTimer> Timer2;
  std::unique_ptr<kit::TTimer> Timer3;

  void Timer1Timer(kit::TObject* Sender);
  void Timer2Timer(kit::TObject* Sender);
  void Timer3Timer(kit::TObject* Sender);
  void FormClose(kit::TObject* Sender, kit::TCloseAction& Action);

  // Shows picture 1 or 2 in the text's place until the hide timer takes it away.
  void ShowPicture(int number);
  // Reads both pictures for the image's present size, ahead of their flashes.
  void PreparePictures();
  static std::string PicturePath(int number);
};

extern TForm2* Form2;

}  // namespace velmora
