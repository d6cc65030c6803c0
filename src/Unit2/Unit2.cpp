#include "Unit2/Unit2.h"

#include "Unit1/Unit1.h"
#include "kit/Application.h"

namespace velmora {

using namespace kit;

TForm2* Form2 = nullptr;

TForm2::TForm2() : TForm("Form2") {
  // clang-format off
  SetCaption(u8"Form2");
  SetBorderStyle(TFormBorderStyle::bsSizeable);
  SetPosition(309, 216);
  SetClientSize(696, 480);
  SetWindowState(TWindowState::wsMaximized);
  SetColor(clBtnFace);
  SetFont(TFont("MS Sans Serif", -11, clWindowText));

  Panel1 = new TPanel(this, "Panel1");
  Panel1->SetColor(clBtnFace);
  Panel1->SetAlign(TAlign::alClient);

  Label1 = new TLabel(Panel1, "Label1");
  Label1->SetAutoSize(false);
  Label1->SetBounds(0, 192, 32, 13);
  Label1->SetAlignment(TAlignment::taCenter);
  Label1->SetTransparent(true);
  Label1->SetWordWrap(true);
  Label1->SetCaption(u8"Label1");

  Image1 = new TImage(Panel1, "Image1");
  Image1->SetAlign(TAlign::alClient);
  Image1->SetCenter(true);
  Image1->SetProportional(true);
  Image1->SetStretch(true);
  Image1->SetIncrementalDisplay(true);

  Timer1 = std::make_unique<TTimer>("Timer1");
  Timer1->SetInterval(200);
  Timer1->SetEnabled(false);

  Timer2 = std::make_unique<TTimer>("Timer2");
  Timer2->SetInterval(7500);
  Timer2->SetEnabled(false);

  Timer3 = std::make_unique<TTimer>("Timer3");
  Timer3->SetInterval(50);
  Timer3->SetEnabled(false);

  FinishLayout({});

  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
  Timer1->OnTimer = Bind(this, &TForm2::Timer1Timer);
  Timer2->OnTimer = Bind(this, &TForm2::Timer2Timer);
  Timer3->OnTimer = Bind(this, &TForm2::Timer3Timer);
  // clang-format on
}

void TForm2::Timer1Timer(TObject*) {
  const int mode = Form1->RadioGroup1->ItemIndex();
  if (mode != 0 && mode != 1) return;
  auto& lines = Form1->Memo1->Lines();
  if (mode == 0) lines.LoadFromFile(Caption());
  Label1->SetCaption(lines.Line(Timer1->Tag()), lines.Kind());
  Timer1->SetTag(Timer1->Tag() + 1);
  // Past the end, as after the text was replaced by a shorter one, the
  // presentation starts again from the first line.
  if (Timer1->Tag() >= lines.Count()) Timer1->SetTag(0);
}

std::string TForm2::PicturePath(int number) {
  return JoinPath(JoinPath(Application->ProgramFolder(), "mandals"), std::to_string(number) + ".jpg");
}

void TForm2::Timer2Timer(TObject*) {
  const int r = Application->Random().Draw(15);
  if (r < 4) ShowPicture(1);
  if (r > 3 && r < 7) ShowPicture(2);
}

void TForm2::ShowPicture(int number) {
  Label1->SetVisible(false);
  try {
    Image1->LoadPicture(PicturePath(number));
  } catch (...) {
    // Without its picture the flash is off: the text comes back at once.
    Label1->SetVisible(true);
    throw;
  }
  Image1->SetVisible(true);
  Timer3->SetEnabled(true);
}

void TForm2::Timer3Timer(TObject*) {
  if (Timer3->Tag() == 1) {
    Image1->SetVisible(false);
    Timer3->SetEnabled(false);
    Label1->SetVisible(true);
  } else {
    Timer3->SetTag(Timer3->Tag() + 1);
  }
}

void TForm2::PreparePictures() {
  for (int number : {1, 2}) Image1->PreparePicture(PicturePath(number));
}

void TForm2::FormClose(TObject*, TCloseAction&) {
  Timer1->SetEnabled(false);
  Timer1->SetTag(0);
  // Pictures belong to a running presentation: none flash behind a closed window.
  Timer2->SetEnabled(false);
  Form1->Memo1->Lines().ReleaseFile();
}

}  // namespace velmora
