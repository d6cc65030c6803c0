// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The display window: the text label on a panel in the chosen colour and
// font, the picture that now and then stands in its place, the timers that
// drive both, and the reader's keys and menu (pause, step, pace, full screen,
// progress) with their overlays.
//
// Its state, as the handlers share it:
//   Caption()    the text's path, set at each run start; the Auto mode reads it at every tick.
//   Timer1       the line timer, Delay × 10 ms. Timer1.Tag is the index of the next line to show:
//                back to 0 past the last line, and when the window closes.
//   lineOnShow_  the line Label1 shows, which the step keys and the progress line go from.
//   Timer2       the picture timer, 7.5 s: a draw of 15 says whether a picture flashes, and which.
//   Timer3       the hide timer, 50 ms, ends the flash. Timer3.Tag, the flash counter, is never
//                reset: 0 until the first hide tick, then 1, so the first flash lasts two hide
//                ticks and every later one a single tick.
//   Timer4       takes the pace overlay away 1.5 s after it showed.
//   Frames1      how the window reaches the screen: as whole frames the X server presents, a line
//                landing on a frame and a flash lasting whole frames, or else painted by Qt.
// The text itself, the reading mode and the pace box are Form1's (Memo1, RadioGroup1, SpinEdit1).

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
  static int SteppedDelay(std::uint32_t intervalMs, int steps);
  static std::string PaceText(std::uint32_t intervalMs);
  // "line n of N · 100 ms a line · about m:ss left", for the line on show (counted from 0,
  // -1 while none is) of a text of `count` lines, and " · late frames: n" after it once frames
  // of the run came late.
  static std::string ProgressText(int line, int count, std::uint32_t intervalMs, int late = 0);

  // Lays out the text label for the panel as it is: its full width, from two fifths of its
  // height down to its bottom. The run start does so, and so does the window once more when it
  // gets the size that the run start's showing leads to.
  void PlaceLabel();

  // Shows picture 1 or 2 in the text's place until the hide timer takes it away.
  void ShowPicture(int number);
  // Reads both pictures for the image's present size, ahead of their flashes.
  void PreparePictures();
  static std::string PicturePath(int number);

 private:
  // Runs the line tick and notes the line it put on show.
  void LineTick();
  // Shows the line at `index` at once, as a tick would; a running line
  // timer's next tick then comes one full interval later.
  void ShowLineAt(int index);
  void ShowPace();
  // Puts the progress line up to date, shown while it is on, the text is on
  // show and it has room above the text label.
  void ShowProgress();
  // Shows each overlay that is on (the pace for its moment, the keys until the next key, the
  // progress line), while the text is on show: a picture in its place hides them all.
  void ShowOverlays();
  // Pause, full screen and the overlays end with the run.
  void EndReaderControls();
  std::string KeysText() const;

  // The number of the line the text label shows, counted from 0: the index a tick showed, which
  // closing the window rewinds while the label keeps the line. -1 until the first tick.
  int lineOnShow_ = -1;
  // Whether the pause stopped the picture timer, which the resume restarts.
  bool picturesPaused_ = false;
  // Whether the list of keys is up, waiting for the next key, shown or behind a picture.
  bool keysUp_ = false;
};

extern TForm2* Form2;

}  // namespace velmora
