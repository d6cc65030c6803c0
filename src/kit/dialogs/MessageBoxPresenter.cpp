#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "kit/forms/Seams.h"

namespace velmora::kit {
namespace {

// A modal message box with the error icon; it is opened, not executed, so
// the event loop (and with it every timer) goes on while it is up.
class MessageBoxPresenter final : public ReportPresenter {
 public:
  void Open(const QString& title, const QString& text, std::function<void()> closed) override {
    auto* box = new QMessageBox(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->setObjectName("ErrorReport");
    QObject::connect(box, &QMessageBox::finished, box, [closed = std::move(closed)] { closed(); });
    box_ = box;
    box->open();
  }

  void SetRepeats(int repeats) override {
    if (!box_) return;
    box_->setInformativeText(
        repeats == 1
            ? QStringLiteral("Repeated once since this message appeared.")
            : QStringLiteral("Repeated %1 times since this message appeared.").arg(repeats));
  }

 private:
  QPointer<QMessageBox> box_;
};

}  // namespace

std::unique_ptr<ReportPresenter> MakeMessageBoxPresenter() {
  return std::make_unique<MessageBoxPresenter>();
}

}  // namespace velmora::kit
