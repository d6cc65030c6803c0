// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "kit/forms/Application.h"
#include "kit/forms/Form.h"
#include "kit/forms/Seams.h"

namespace velmora::kit {
namespace {

// Brings the box back to the front whenever another window of the program shows or is made
// active while the box is up: a window manager keeps a box above the window it belongs to, not
// above the program's other windows, nor does every one hand the focus on to it.
class KeepInFront final : public QObject {
 public:
  explicit KeepInFront(QWidget* box) : QObject(box), box_(box) {
    QCoreApplication::instance()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show && event->type() != QEvent::WindowActivate) return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || window == box_ || !window->isWindow() || !box_->isVisible()) return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog) return false;
    // Once the window has been shown or activated, which the caller does right after.
    QMetaObject::invokeMethod(
        box_,
        [box = box_] {
          if (!box->isVisible()) return;
          box->raise();
          box->activateWindow();
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  QWidget* box_;
};

// A message box with the error icon, modal to the whole program. It is shown, not executed, so
// the event loop (and with it every timer) goes on while it is up; QDialog::open() would make
// it modal to its parent window alone.
class MessageBoxPresenter final : public ReportPresenter {
 public:
  void Open(const QString& title, const QString& text, const QString& alternative,
            std::function<void(ReportButton)> closed) override {
    // Transient for the main window, which the window manager then keeps it above, also when
    // the main window shows only after it (a report of the main window's creation).
    TForm* main = Application ? Application->MainForm() : nullptr;
    auto* box = new QMessageBox(QMessageBox::Critical, title, text, QMessageBox::Ok, main);
    QAbstractButton* second =
        alternative.isEmpty() ? nullptr : box->addButton(alternative, QMessageBox::DestructiveRole);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->setObjectName("ErrorReport");
    QObject::connect(box, &QMessageBox::finished, box, [box, second, closed = std::move(closed)] {
      closed(second && box->clickedButton() == second ? ReportButton::Alternative
                                                      : ReportButton::Ok);
    });
    new KeepInFront(box);
    box_ = box;
    box->show();
    box->raise();
    box->activateWindow();
  }

  void SetRepeats(int repeats) override {
    if (!box_) return;
    // The English translation says "once" for one time.
    box_->setInformativeText(QCoreApplication::translate(
        "MessageBoxPresenter", "Repeated %n time(s) since this message appeared.", nullptr,
        repeats));
  }

 private:
  QPointer<QMessageBox> box_;
};

}  // namespace

std::unique_ptr<ReportPresenter> MakeMessageBoxPresenter() {
  return std::make_unique<MessageBoxPresenter>();
}

}  // namespace velmora::kit
