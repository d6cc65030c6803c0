#pragma once
// The display window: the text label on a panel in the chosen colour and
// font, the picture that now and then stands in its place, the timers that
// drive both, and the reader's keys and menu (pause, step, pace, full screen,
// progress) with their overlays.

#include <cstdint>
#include <memory>
#include <string>

#include "kit/buttons/PopupMenu.h"
#include "kit/controls/Image.h"
#include "kit/controls/Label.h"
#include "kit/controls/Overlay.h"
#include "kit/controls/Panel.h"
#include "kit/forms/Form.h"
#include "kit/frames/FramePresenter.h"
#include "kit/time/Timer.h"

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
  kit::TOverlay* Overlay1;              // the pace, for a moment after it changed
  kit::TOverlay* Overlay2;              // the progress line
  kit::TOverlay* Overlay3;              // the keys
  std::unique_ptr<kit::TTimer> Timer4;  // takes the pace away again
  std::unique_ptr<kit::TPopupMenu> PopupMenu1;
  kit::TMenuItem* MenuItem1;   // pause
  kit::TMenuItem* MenuItem2;   // next line
  kit::TMenuItem* MenuItem3;   // previous line
  kit::TMenuItem* MenuItem4;   // first line
  kit::TMenuItem* MenuItem5;   // last line
  kit::TMenuItem* MenuItem6;   // faster
  kit::TMenuItem* MenuItem7;   // slower
  kit::TMenuItem* MenuItem8;   // full screen
  kit::TMenuItem* MenuItem9;   // progress line; its check mark says whether it is on
  kit::TMenuItem* MenuItem10;  // keys
  std::unique_ptr<kit::TFramePresenter> Frames1;  // how the window reaches the screen

  void Timer1Timer(kit::TObject* Sender);
  void Timer2Timer(kit::TObject* Sender);
  void Timer3Timer(kit::TObject* Sender);
  void FormClose(kit::TObject* Sender, kit::TCloseAction& Action);
  void FormKeyDown(kit::TObject* Sender, kit::TKeyDown& Key);
  void FormDblClick(kit::TObject* Sender);
  void PopupMenu1Popup(kit::TObject* Sender);
  void Timer4Timer(kit::TObject* Sender);

  // What the reader's keys and menu items do.
  bool Paused() const { return !Timer1->Enabled(); }
  void TogglePause();
  void NextLine();
  void PreviousLine();
  void FirstLine();
  void LastLine();
  // Makes the pace `steps` steps of 10 ms longer (negative: shorter).
  void ChangePace(int steps);
  void ToggleFullScreen();
  void ToggleProgress();
  void ShowKeys();

  // The pace box's value `steps` steps from a line interval: never below one
  // step, never past the longest interval 32 bits hold.
  // The number of the line on show, counted from 0, for the line index `index`.
  static int ShownLine(int index, int count);
  static int SteppedDelay(std::uint32_t intervalMs, int steps);
  static std::string PaceText(std::uint32_t intervalMs);
  // "line n of N · 100 ms a line · about m:ss left", for the line index
  // (the next line to show) of a text of `count` lines, and " · n late frames" after it
  // once frames of the run came late.
  static std::string ProgressText(int index, int count, std::uint32_t intervalMs, int late = 0);

  // Shows picture 1 or 2 in the text's place until the hide timer takes it away.
  void ShowPicture(int number);
  // Reads both pictures for the image's present size, ahead of their flashes.
  void PreparePictures();
  static std::string PicturePath(int number);

 private:
  // Shows the line at `index` at once, as a tick would; a running line
  // timer's next tick then comes one full interval later.
  void ShowLineAt(int index);
  void ShowPace();
  // Puts the progress line up to date, shown while it is on, the text is on
  // show and it has room above the text label.
  void ShowProgress();
  // Pause, full screen and the overlays end with the run.
  void EndReaderControls();
  std::string KeysText() const;

  // Whether the pause stopped the picture timer, which the resume restarts.
  bool picturesPaused_ = false;
};

extern TForm2* Form2;

}  // namespace velmora
