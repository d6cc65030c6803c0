// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit2/Unit2.h"

#include <algorithm>
#include <cstdio>

#include "Unit1/Unit1.h"
#include "kit/forms/Application.h"
#include "kit/forms/Language.h"
#include "store/files/Paths.h"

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

  Overlay1 = new TOverlay(Panel1, "Overlay1");
  Overlay1->SetPlace(TOverlayPlace::opTopCenter);
  Overlay1->SetFontHeight(-20);
  Overlay1->SetBoxed(true);
  Overlay1->SetVisible(false);

  Overlay2 = new TOverlay(Panel1, "Overlay2");
  Overlay2->SetPlace(TOverlayPlace::opTopRight);
  Overlay2->SetFontHeight(-14);
  Overlay2->SetOpacity(0.6);
  Overlay2->SetVisible(false);

  Overlay3 = new TOverlay(Panel1, "Overlay3");
  Overlay3->SetPlace(TOverlayPlace::opCenter);
  Overlay3->SetFontHeight(-16);
  Overlay3->SetBoxed(true);
  Overlay3->SetVisible(false);

  Timer4 = std::make_unique<TTimer>("Timer4");
  Timer4->SetInterval(1500);
  Timer4->SetEnabled(false);

  PopupMenu1 = std::make_unique<TPopupMenu>("PopupMenu1");
  MenuItem1  = PopupMenu1->Add("MenuItem1",  Tr("TForm2", "Pause"),         Tr("TForm2", "Space"));
  MenuItem2  = PopupMenu1->Add("MenuItem2",  Tr("TForm2", "Next line"),
                               Tr("TForm2", "Right, Down"));
  MenuItem3  = PopupMenu1->Add("MenuItem3",  Tr("TForm2", "Previous line"),
                               Tr("TForm2", "Left, Up"));
  MenuItem4  = PopupMenu1->Add("MenuItem4",  Tr("TForm2", "First line"),    "Home");
  MenuItem5  = PopupMenu1->Add("MenuItem5",  Tr("TForm2", "Last line"),     "End");
  MenuItem6  = PopupMenu1->Add("MenuItem6",  Tr("TForm2", "Faster"),        "+");
  MenuItem7  = PopupMenu1->Add("MenuItem7",  Tr("TForm2", "Slower"),        "−");
  MenuItem8  = PopupMenu1->Add("MenuItem8",  Tr("TForm2", "Full screen"),   "F11");
  // The key I: a Russian keyboard shows its Cyrillic letter beside it.
  MenuItem9  = PopupMenu1->Add("MenuItem9",  Tr("TForm2", "Progress line"), Tr("TForm2", "I"));
  MenuItem10 = PopupMenu1->Add("MenuItem10", Tr("TForm2", "Keys"),          "F1, ?");
  MenuItem1->SetChecked(false);
  MenuItem8->SetChecked(false);
  MenuItem9->SetChecked(false);
  SetPopupMenu(PopupMenu1.get());

  FinishLayout({});
  Frames1 = TFramePresenter::For(*this);

  OnClose = Bind(this, &TForm2::FormClose);
  OnKeyDown = Bind(this, &TForm2::FormKeyDown);
  OnDblClick = Bind(this, &TForm2::FormDblClick);
  OnShowResize = Bind(this, &TForm2::PlaceLabel);
  Timer1->OnTimer = Bind(this, &TForm2::LineTick);
  Timer2->OnTimer = Bind(this, &TForm2::Timer2Timer);
  Timer3->OnTimer = Bind(this, &TForm2::Timer3Timer);
  Timer4->OnTimer = Bind(this, &TForm2::Timer4Timer);
  PopupMenu1->OnPopup = Bind(this, &TForm2::PopupMenu1Popup);
  MenuItem1->OnClick  = Bind(this, &TForm2::TogglePause);
  MenuItem2->OnClick  = Bind(this, &TForm2::NextLine);
  MenuItem3->OnClick  = Bind(this, &TForm2::PreviousLine);
  MenuItem4->OnClick  = Bind(this, &TForm2::FirstLine);
  MenuItem5->OnClick  = Bind(this, &TForm2::LastLine);
  MenuItem6->OnClick  = [this](TObject*) { ChangePace(-1); };
  MenuItem7->OnClick  = [this](TObject*) { ChangePace(+1); };
  MenuItem8->OnClick  = Bind(this, &TForm2::ToggleFullScreen);
  MenuItem9->OnClick  = Bind(this, &TForm2::ToggleProgress);
  MenuItem10->OnClick = Bind(this, &TForm2::ShowKeys);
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

void TForm2::PlaceLabel() {
  const int top = Panel1->Height() * 2 / 5;
  Label1->SetBounds(0, top, Panel1->Width(), Panel1->Height() - top);
}

std::string TForm2::PicturePath(int number) {
  return store::JoinPath(store::JoinPath(Application->ProgramFolder(), "mandals"),
                         std::to_string(number) + ".jpg");
}

void TForm2::Timer2Timer(TObject*) {
  const int r = Application->Random().Draw(15);
  // 4 of 15 show 1, 3 show 2, 8 none: FlasherTest.TheDrawDecidesWhetherAndWhichPictureFlashes
  if (r < 4) ShowPicture(1);
  if (r > 3 && r < 7) ShowPicture(2);
}

void TForm2::ShowPicture(int number) {
  // The frame that ends the flash brings back the text and the overlays it hides.
  std::vector<const QWidget*> back = {&Label1->Widget()};
  for (const TOverlay* overlay : {Overlay1, Overlay2, Overlay3}) {
    if (overlay->Visible()) back.push_back(&overlay->Widget());
  }
  Label1->SetVisible(false);
  ShowOverlays();
  try {
    Image1->LoadPicture(PicturePath(number));
  } catch (...) {
    // Without its picture the flash is off: the text comes back at once.
    Label1->SetVisible(true);
    ShowOverlays();
    throw;
  }
  Image1->SetVisible(true);
  Timer3->SetEnabled(true);
  Frames1->Flash(Timer3->Tag() == 1 ? 1 : 2, std::int64_t(Timer3->Interval()) * 1000,
                 {back, {&Image1->Widget()}});
}

void TForm2::Timer3Timer(TObject*) {
  // The counter is never reset: FlasherTest.TheFirstFlashLastsTwoHideTicksAndLaterOnesOne
  if (Timer3->Tag() == 1) {
    Image1->SetVisible(false);
    Timer3->SetEnabled(false);
    Label1->SetVisible(true);
    ShowOverlays();
    Frames1->FlashEnded();
  } else {
    Timer3->SetTag(Timer3->Tag() + 1);
  }
}

void TForm2::PreparePictures() {
  for (int number : {1, 2}) Image1->PreparePicture(PicturePath(number));
}

void TForm2::FormClose(TObject*, TCloseAction&) {
  EndReaderControls();
  Timer1->SetEnabled(false);
  Timer1->SetTag(0);
  // Pictures belong to a running presentation: none flash behind a closed window.
  Timer2->SetEnabled(false);
  Form1->Memo1->Lines().ReleaseFile();
}

void TForm2::FormKeyDown(TObject*, TKeyDown& key) {
  key.handled = true;
  // The list of keys stays until the next key, which does nothing else. The key that showed
  // it, held down, repeats: that leaves it.
  if (keysUp_) {
    if (!key.repeat) {
      keysUp_ = false;
      ShowOverlays();
    }
    return;
  }
  switch (key.key) {
    case TKey::Space:
      if (!key.repeat) TogglePause();
      return;
    case TKey::Right:
    case TKey::Down:
      NextLine();
      return;
    case TKey::Left:
    case TKey::Up:
      PreviousLine();
      return;
    case TKey::Home:
      FirstLine();
      return;
    case TKey::End:
      LastLine();
      return;
    case TKey::F11:
      if (!key.repeat) ToggleFullScreen();
      return;
    case TKey::Escape:
      SetFullScreen(false);
      return;
    case TKey::F1:
      if (!key.repeat) ShowKeys();
      return;
    case TKey::Other:
      break;
  }
  // By the key's Latin meaning: I is the progress line on a Cyrillic or Greek layout too.
  switch (key.latin) {
    case U'+':
    case U'=':
      ChangePace(-1);
      return;
    case U'-':
    case U'\u2212':
      ChangePace(+1);
      return;
    case U'i':
    case U'I':
      if (!key.repeat) ToggleProgress();
      return;
    case U'?':
      if (!key.repeat) ShowKeys();
      return;
    default:
      key.handled = false;
  }
}

void TForm2::FormDblClick(TObject*) {
  ToggleFullScreen();
}

void TForm2::PopupMenu1Popup(TObject*) {
  MenuItem1->SetChecked(Paused());
  MenuItem8->SetChecked(FullScreen());
}

void TForm2::Timer4Timer(TObject*) {
  Overlay1->SetVisible(false);
  Timer4->SetEnabled(false);
}

void TForm2::TogglePause() {
  if (!Paused()) {
    // A flash under way finishes: the hide timer goes on.
    picturesPaused_ = Timer2->Enabled();
    Timer1->SetEnabled(false);
    Timer2->SetEnabled(false);
    return;
  }
  // Enabling starts each countdown afresh: the next line one full interval
  // from now, the next draw 7.5 s from now.
  Timer1->SetEnabled(true);
  if (picturesPaused_) Timer2->SetEnabled(true);
  picturesPaused_ = false;
}

void TForm2::LineTick() {
  // A tick in the two reading modes puts up the line at the index, unless its text cannot be
  // read; in any other mode it shows nothing.
  const int index = Timer1->Tag();
  const int mode = Form1->RadioGroup1->ItemIndex();
  Timer1Timer(Timer1.get());
  if (mode == 0 || mode == 1) lineOnShow_ = index;
  ShowProgress();
  Frames1->ShowFromNextFrame();
}

void TForm2::ShowLineAt(int index) {
  Timer1->SetTag(index);
  Timer1->Restart();
  LineTick();
}

void TForm2::NextLine() {
  // Steps go from the line on show, whatever the index says; after the last line, or with none
  // on show yet, comes the first.
  const int count = Form1->Memo1->Lines().Count();
  ShowLineAt(lineOnShow_ < 0 || lineOnShow_ + 1 >= count ? 0 : lineOnShow_ + 1);
}

void TForm2::PreviousLine() {
  // Before the first line, or with none on show yet, comes the last; a line past the end of a
  // text that got shorter steps back to its last.
  const int count = Form1->Memo1->Lines().Count();
  const int previous = lineOnShow_ <= 0 ? count - 1 : std::min(lineOnShow_ - 1, count - 1);
  ShowLineAt(std::max(previous, 0));
}

void TForm2::FirstLine() {
  ShowLineAt(0);
}

void TForm2::LastLine() {
  ShowLineAt(std::max(Form1->Memo1->Lines().Count() - 1, 0));
}

int TForm2::SteppedDelay(std::uint32_t intervalMs, int steps) {
  constexpr std::int64_t kLongest = UINT32_MAX / 10;
  return int(std::clamp<std::int64_t>(std::int64_t(intervalMs / 10) + steps, 1, kLongest));
}

void TForm2::ChangePace(int steps) {
  // Steps go from the pace on show, which the pace box may no longer hold.
  const int delay = SteppedDelay(Timer1->Interval(), steps);
  Form1->SpinEdit1->SetValue(delay);
  Timer1->SetInterval(std::uint32_t(delay) * 10u);
  ShowPace();
  ShowProgress();
}

void TForm2::ShowPace() {
  Overlay1->SetText(PaceText(Timer1->Interval()));
  Timer4->SetEnabled(true);
  Timer4->Restart();
  ShowOverlays();
}

std::string TForm2::PaceText(std::uint32_t intervalMs) {
  return Format(Tr("TForm2", "%1 ms a line"), {std::to_string(intervalMs)});
}

std::string TForm2::ProgressText(int line, int count, std::uint32_t intervalMs, int late) {
  // Counted from 1; a line past the end of a text that got shorter counts as its last.
  line = std::min(line + 1, count);
  const std::uint64_t left = std::uint64_t(std::max(count - line, 0)) * intervalMs;
  const std::uint64_t seconds = (left + 500) / 1000;
  char time[32];
  std::snprintf(time, sizeof time, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned long long>(seconds % 60));
  return Format(Tr("TForm2", "line %1 of %2 \u00b7 %3 \u00b7 about %4 left"),
                {std::to_string(line), std::to_string(count), PaceText(intervalMs), time}) +
         (late == 0 ? std::string()
                    : Format(Tr("TForm2", " \u00b7 late frames: %1"), {std::to_string(late)}));
}

void TForm2::ToggleFullScreen() {
  SetFullScreen(!FullScreen());
}

void TForm2::ToggleProgress() {
  MenuItem9->SetChecked(!MenuItem9->Checked());
  ShowProgress();
}

void TForm2::ShowProgress() {
  if (!MenuItem9->Checked()) {
    Overlay2->SetVisible(false);
    return;
  }
  Overlay2->SetText(ProgressText(lineOnShow_, Form1->Memo1->Lines().Count(), Timer1->Interval(),
                                 Frames1->LateFrames()));
  const bool room = !Overlay2->Widget().geometry().intersects(Label1->Widget().geometry());
  Overlay2->SetVisible(Label1->Visible() && room);
}

std::string TForm2::KeysText() const {
  std::string text;
  for (const auto& item : PopupMenu1->Items())
    text += item->ShortCut() + "\t" + item->Caption() + "\n";
  return text + Tr("TForm2", "Escape") + "\t" + Tr("TForm2", "Leave full screen") + "\n" +
         Tr("TForm2", "Double click") + "\t" + Tr("TForm2", "Full screen");
}

void TForm2::ShowKeys() {
  Overlay3->SetText(KeysText());
  keysUp_ = true;
  ShowOverlays();
}

void TForm2::ShowOverlays() {
  const bool text = Label1->Visible();
  Overlay1->SetVisible(text && Timer4->Enabled());
  Overlay3->SetVisible(text && keysUp_);
  ShowProgress();
}

void TForm2::EndReaderControls() {
  picturesPaused_ = false;
  keysUp_ = false;
  SetFullScreen(false);
  Timer4->SetEnabled(false);
  Overlay1->SetVisible(false);
  Overlay3->SetVisible(false);
}

}  // namespace velmora
