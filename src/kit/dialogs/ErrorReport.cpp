#include "kit/dialogs/ErrorReport.h"

#include <algorithm>

namespace velmora::kit {

QString ApplicationTitle(const QString& executableFileName) {
  QString title = executableFileName.section('.', 0, 0);
  if (title.size() > 1) title = title.left(1) + title.mid(1).toLower();
  return title;
}

QString ReportText(const std::string& message) {
  QString text = QString::fromUtf8(message.data(), qsizetype(message.size()));
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') text += '.';
  return text;
}

ErrorReport::ErrorReport(ReportPresenter& presenter, QString title)
    : presenter_(presenter), title_(std::move(title)) {}

void ErrorReport::Report(const std::string& message) {
  if (open_) {
    if (message == shown_) {
      presenter_.SetRepeats(++repeats_);
    } else if (std::find(waiting_.begin(), waiting_.end(), message) == waiting_.end()) {
      waiting_.push_back(message);
    }
    return;
  }
  Show(message);  // nothing waits while no box is open
}

void ErrorReport::ShowNext() {
  if (waiting_.empty()) return;
  std::string next = std::move(waiting_.front());
  waiting_.pop_front();
  Show(std::move(next));
}

void ErrorReport::Show(std::string message) {
  shown_ = std::move(message);
  repeats_ = 0;
  open_ = true;
  presenter_.Open(title_, ReportText(shown_), [this] {
    open_ = false;
    ShowNext();
  });
}

}  // namespace velmora::kit
