// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/forms/Form.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <iterator>
#include <utility>

#include "kit/buttons/BitBtn.h"
#include "kit/buttons/PopupMenu.h"
#include "kit/forms/Application.h"

namespace velmora::kit {

namespace {

// What a report of a window's failed close handler offers beside OK. The main window's close
// handler saves what the program keeps; when that fails (a settings file that can never be
// written), the report offers the way out without it.
ReportAlternative CloseWithoutHandler(TForm* form) {
  if (Application->MainForm() != form) return {};
  return {QCoreApplication::translate("TForm", "Close without saving"),
          [form = QPointer<TForm>(form)] {
            if (form) form->hide();
            Application->Terminate();
          }};
}

// Modifier and lock keys pressed alone reach no key handler.
constexpr int kLoneModifiers[] = {Qt::Key_Shift,   Qt::Key_Control,  Qt::Key_Alt,
                                  Qt::Key_AltGr,   Qt::Key_Meta,     Qt::Key_Super_L,
                                  Qt::Key_Super_R, Qt::Key_CapsLock, Qt::Key_NumLock};

// The keys a key handler tells by name; any other is TKey::Other.
struct NamedKey {
  int qt;
  TKey key;
};
constexpr NamedKey kNamedKeys[] = {
    {Qt::Key_Space, TKey::Space}, {Qt::Key_Left, TKey::Left},     {Qt::Key_Right, TKey::Right},
    {Qt::Key_Up, TKey::Up},       {Qt::Key_Down, TKey::Down},     {Qt::Key_Home, TKey::Home},
    {Qt::Key_End, TKey::End},     {Qt::Key_Escape, TKey::Escape}, {Qt::Key_F1, TKey::F1},
    {Qt::Key_F11, TKey::F11},
};

}  // namespace

char32_t LatinCharacter(char32_t typed, quint32 scanCode) {
  if (typed == 0 || !QChar::isLetter(typed) || QChar::script(typed) == QChar::Script_Latin) {
    return typed;
  }
  // The keys of the US layout's letter rows by their scan codes, which X11 and Wayland number
  // alike (the kernel's key codes plus 8) whatever layout is in use.
  static constexpr std::pair<quint32, char> kLetters[] = {
      {24, 'q'}, {25, 'w'}, {26, 'e'}, {27, 'r'}, {28, 't'}, {29, 'y'}, {30, 'u'},
      {31, 'i'}, {32, 'o'}, {33, 'p'}, {38, 'a'}, {39, 's'}, {40, 'd'}, {41, 'f'},
      {42, 'g'}, {43, 'h'}, {44, 'j'}, {45, 'k'}, {46, 'l'}, {52, 'z'}, {53, 'x'},
      {54, 'c'}, {55, 'v'}, {56, 'b'}, {57, 'n'}, {58, 'm'}};
  for (const auto& [code, letter] : kLetters) {
    if (code != scanCode) continue;
    return char32_t(QChar::isUpper(typed) ? letter - 'a' + 'A' : letter);
  }
  return typed;
}

TForm::TForm(std::string name) : QWidget(nullptr), TControl(*this, std::move(name)) {
  setAttribute(Qt::WA_QuitOnClose, false);
  SetColor(clBtnFace);
  SetBorderStyle(borderStyle_);
}

void TForm::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  // An empty title would be shown as the program's name; a zero-width space
  // keeps the title bar empty, as the caption is.
  const QString title = QFile::decodeName(QByteArray::fromStdString(caption_));
  setWindowTitle(title.isEmpty() ? QString(QChar(0x200B)) : title);
}

void TForm::SetCaption(std::u8string_view text) {
  SetCaption(std::string(Utf8Bytes(text)));
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  borderStyle_ = style;
  // Both kinds of window have a system menu and a close box only.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (style == TFormBorderStyle::bsDialog) flags |= Qt::MSWindowsFixedSizeDialogHint;
  setWindowFlags(flags);
  if (style == TFormBorderStyle::bsDialog) {
    setFixedSize(size());
  } else {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

void TForm::SetClientSize(int width, int height) {
  if (borderStyle_ == TFormBorderStyle::bsDialog) {
    setFixedSize(width, height);
  } else {
    resize(width, height);
  }
}

void TForm::SetPosition(int left, int top) {
  move(left, top);
}

TWindowState TForm::WindowState() const {
  if (!shown_) return initialState_;
  return isMaximized() ? TWindowState::wsMaximized : TWindowState::wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
  if (!shown_) {
    initialState_ = state;
    return;
  }
  if (state == TWindowState::wsMaximized) {
    showMaximized();
  } else {
    showNormal();
  }
}

QScreen* TForm::TargetScreen() const {
  // The main window is where the user is working; a window of the program opens beside it.
  if (TForm* main = Application->MainForm(); main && main->isVisible()) {
    if (QScreen* under = QGuiApplication::screenAt(main->frameGeometry().center())) return under;
  }
  if (QScreen* own = screen()) return own;
  return QGuiApplication::primaryScreen();
}

void TForm::PlaceMaximisedOn(QScreen* target) {
  // A window manager maximises in its own time, on the screen the window is on; giving the
  // window that screen's free area first (less the frame the main window has) puts it there and
  // makes the maximised size known right away to whoever lays out its contents.
  QMargins frame;
  if (TForm* main = Application->MainForm(); main && main != this && main->isVisible()) {
    const QRect outer = main->frameGeometry();
    const QRect inner = main->geometry();
    frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                     outer.right() - inner.right(), outer.bottom() - inner.bottom());
  }
  setScreen(target);
  setGeometry(target->availableGeometry().marginsRemoved(frame));
}

void TForm::Show() {
  if (isVisible()) {
    raise();
    activateWindow();
    return;
  }
  QScreen* target = TargetScreen();
  if (!shown_ && initialState_ == TWindowState::wsMaximized) {
    shown_ = true;
    if (target) PlaceMaximisedOn(target);
    showMaximized();
  } else {
    // A window shown again maximised goes to the main window's screen too, should the user
    // have moved that meanwhile.
    if (shown_ && isMaximized() && target && target != screen()) PlaceMaximisedOn(target);
    shown_ = true;
    show();
  }
  // The window manager may still give the window another size before it maps it.
  if (QWindow* window = windowHandle()) {
    window->installEventFilter(this);
    settling_ = !window->isExposed();
  }
  raise();
  activateWindow();
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
    settling_ = false;
  }
  return QWidget::eventFilter(watched, event);
}

void TForm::Close() {
  close();
}

void TForm::FinishLayout(const std::vector<QWidget*>& tabOrder) {
  for (QObject* child : children()) {
    auto* control = Of(qobject_cast<QWidget*>(child));
    if (control && control->IsWindowed()) control->Widget().raise();
  }
  for (std::size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
  if (!tabOrder.empty()) tabOrder.front()->setFocus(Qt::OtherFocusReason);
}

void TForm::DoCreate() {
  if (OnCreate) Application->Dispatch([this] { OnCreate(this); });
}

void TForm::closeEvent(QCloseEvent* event) {
  TCloseAction action = TCloseAction::caHide;
  const bool ran = Application->Dispatch(
      [&] {
        if (OnClose) OnClose(this, action);
      },
      CloseWithoutHandler(this));
  if (!ran || action == TCloseAction::caNone) {
    event->ignore();
    return;
  }
  event->accept();
  if (Application->MainForm() == this) Application->Terminate();
}

void TForm::keyPressEvent(QKeyEvent* event) {
  if (DoKeyDown(*event)) {
    event->accept();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Keys reach the window only when the focused component passed them
      // on, so Enter goes to the default button.
      if (defaultButton_ && defaultButton_->isVisible() && defaultButton_->isEnabled()) {
        defaultButton_->click();
      }
      event->accept();
      return;
    case Qt::Key_Escape:
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

bool TForm::DoKeyDown(const QKeyEvent& event) {
  if (!OnKeyDown) return false;
  if (std::ranges::find(kLoneModifiers, event.key()) != std::end(kLoneModifiers)) return false;
  TKeyDown key;
  const auto* named = std::ranges::find(kNamedKeys, event.key(), &NamedKey::qt);
  if (named != std::end(kNamedKeys)) key.key = named->key;
  const QString text = event.text();
  if (!text.isEmpty() && text.at(0).isPrint()) key.character = text.toUcs4().front();
  key.latin = LatinCharacter(key.character, event.nativeScanCode());
  key.repeat = event.isAutoRepeat();
  Application->Dispatch([&] { OnKeyDown(this, key); });
  return key.handled;
}

void TForm::SetFullScreen(bool on) {
  if (on == isFullScreen()) return;
  if (on) {
    EnterFullScreen();
  } else {
    LeaveFullScreen();
  }
}

void TForm::EnterFullScreen() {
  // The platform fills the screen the window is on now.
  showFullScreen();
}

void TForm::LeaveFullScreen() {
  setWindowState((windowState() & ~Qt::WindowFullScreen) | Qt::WindowMaximized);
}

void TForm::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!OnDblClick) {
    QWidget::mouseDoubleClickEvent(event);
    return;
  }
  event->accept();
  Application->Dispatch([this] { OnDblClick(this); });
}

void TForm::contextMenuEvent(QContextMenuEvent* event) {
  if (!popupMenu_) {
    QWidget::contextMenuEvent(event);
    return;
  }
  event->accept();
  popupMenu_->Popup(event->globalPos());
}

void TForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Realign();
  if (settling_ && isVisible() && OnShowResize) {
    Application->Dispatch([this] { OnShowResize(this); });
  }
}

void TForm::AppearanceChanged() {
  TControl::AppearanceChanged();
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ToQColor(Color(), clBtnFace));
  setPalette(palette);
  setAutoFillBackground(true);
}

}  // namespace velmora::kit
