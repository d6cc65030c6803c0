#pragma once
// A window: its caption, border, place, client size, colour and font, how it
// first shows, and its create and close events.

#include <QScreen>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "kit/Control.h"

namespace velmora::kit {

class TBitBtn;

enum class TFormBorderStyle { bsDialog, bsSizeable };
enum class TWindowState { wsNormal, wsMaximized };
enum class TCloseAction { caNone, caHide };

class TForm : public QWidget, public TControl {
 public:
  using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

  explicit TForm(std::string name);

  // The caption is held as bytes of the file-system encoding, so that a path
  // put into it comes back unchanged.
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  void SetCaption(std::u8string_view text);

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle style);
  int ClientWidth() const { return width(); }
  int ClientHeight() const { return height(); }
  void SetClientSize(int width, int height);
  // The place of the window's frame on the screen.
  void SetPosition(int left, int top);
  // The bounds the window has when not maximised.
  QRect NormalBounds() const { return normalGeometry(); }

  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);

  // Shows the window, in its window state at the first showing; a visible
  // window comes to the front.
  void Show();
  // The screen the window opens on: the one holding the centre of the main window while that
  // is visible, else the window's own, else the primary screen.
  QScreen* TargetScreen() const;
  // Asks the window to close, as its close box does.
  void Close();
  bool HasBeenShown() const { return shown_; }

  // The button Enter presses when the focus is on no other button.
  void SetDefaultButton(TBitBtn* button) { defaultButton_ = button; }
  // Puts the window's windowed components above its graphic ones, and the
  // keyboard focus on `first`; call once all components are made.
  void FinishLayout(const std::vector<QWidget*>& tabOrder);

  TNotifyEvent OnCreate;
  TCloseEvent OnClose;

  // Runs the creation handler; its failure is reported and creation goes on.
  void DoCreate();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void AppearanceChanged() override;

 private:
  // Gives the window the free area of `target`, where maximising it then keeps it.
  void PlaceMaximisedOn(QScreen* target);

  std::string caption_;
  TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
  TWindowState initialState_ = TWindowState::wsNormal;
  TBitBtn* defaultButton_ = nullptr;
  bool shown_ = false;
};

}  // namespace velmora::kit
