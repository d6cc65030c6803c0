// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window: its caption, border, place, client size, colour and font, how it
// first shows, full screen, and its create, close, key, double-click and
// context-menu events.

#include <QScreen>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "kit/forms/Control.h"

namespace velmora::kit {

class TBitBtn;
class TPopupMenu;

enum class TFormBorderStyle { bsDialog, bsSizeable };
enum class TWindowState { wsNormal, wsMaximized };
enum class TCloseAction { caNone, caHide };

// The keys a window's key handler tells apart by name; any other key is
// told by the character it types, or by `latin`.
enum class TKey { Other, Space, Left, Right, Up, Down, Home, End, Escape, F1, F11 };

// One key press as the key handler sees it.
struct TKeyDown {
  TKey key = TKey::Other;
  char32_t character = 0;  // what the key types; 0 when it types nothing
  // The key read on a Latin keyboard: what it types, except that a letter of another script (a
  // Cyrillic or Greek layout's) is the character the same key types on the US layout, so that
  // a letter key does its deed on any layout. 0 when it types nothing.
  char32_t latin = 0;
  bool repeat = false;   // a repeat of a key held down
  bool handled = false;  // set by the handler: the window does nothing more with the key
};

// What a key typing `typed` means on a Latin keyboard (TKeyDown::latin), given the key's native
// scan code (0 where the platform gives none: then the character itself).
char32_t LatinCharacter(char32_t typed, quint32 scanCode);

class TForm : public QWidget, public TControl {
 public:
  using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
  using TKeyEvent = std::function<void(TObject* Sender, TKeyDown& Key)>;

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

  // Full screen: the window without frame or title bar over the whole of the
  // screen it is on, above every panel of the desktop. Leaving it maximises
  // the window again; a hidden window takes the change for its next showing.
  bool FullScreen() const { return isFullScreen(); }
  void SetFullScreen(bool on);

  // The menu a right click in the window opens.
  void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }

  // The button Enter presses when the focus is on no other button.
  void SetDefaultButton(TBitBtn* button) { defaultButton_ = button; }
  // Puts the window's windowed components above its graphic ones, sets the
  // order Tab moves the focus in, and puts the focus on the first of
  // `tabOrder`; call once all components are made.
  void FinishLayout(const std::vector<QWidget*>& tabOrder);

  TNotifyEvent OnCreate;
  // Runs at each resize that a showing by Show leads to: between Show and the window's first
  // exposure, where a window manager gives a window its size (maximised, say) before it maps
  // it. Resizes after that, the user's among them, do not run it.
  TNotifyEvent OnShowResize;
  TCloseEvent OnClose;
  // Every key that reaches the window, before its own keys (Enter, Escape);
  // a press of a modifier alone is none.
  TKeyEvent OnKeyDown;
  TNotifyEvent OnDblClick;

  // Runs the creation handler; its failure is reported and creation goes on.
  void DoCreate();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void AppearanceChanged() override;

 private:
  // Gives the window the free area of `target`, where maximising it then keeps it.
  void PlaceMaximisedOn(QScreen* target);
  void EnterFullScreen();
  void LeaveFullScreen();
  // Runs the key handler; whether it handled the key.
  bool DoKeyDown(const QKeyEvent& event);

  std::string caption_;
  TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
  TWindowState initialState_ = TWindowState::wsNormal;
  TBitBtn* defaultButton_ = nullptr;
  TPopupMenu* popupMenu_ = nullptr;
  bool shown_ = false;
  // Shown by Show and not yet exposed: the size may still change to the one the showing gives.
  bool settling_ = false;
};

}  // namespace velmora::kit
