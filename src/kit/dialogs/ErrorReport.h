// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The error report: every failure of a handler ends up here and is shown in a
// modal box titled with the application's title. One box at a time: a message
// that repeats while its box is open is counted in that box, and a different
// one waits until the box is closed. A report may offer a second button.

#include <deque>
#include <functional>
#include <string>

#include "kit/forms/Seams.h"

namespace velmora::kit {

// The title derived from the executable's file name: up to its first full
// stop, every character after the first in lower case.
QString ApplicationTitle(const QString& executableFileName);

// The shown text: the message, with a full stop appended when its last
// character sorts after the full stop.
QString ReportText(const std::string& message);

// A second button a report offers beside OK, and what choosing it does. It is a way out (the
// program's end), so the reports waiting behind the box are not shown after it.
struct ReportAlternative {
  QString caption;  // empty: OK alone
  std::function<void()> chosen;
};

class ErrorReport {
 public:
  ErrorReport(ReportPresenter& presenter, QString title);

  void Report(const std::string& message, ReportAlternative alternative = {});
  bool IsOpen() const { return open_; }
  const QString& Title() const { return title_; }

 private:
  struct Message {
    std::string text;
    ReportAlternative alternative;
  };

  void ShowNext();
  void Show(Message message);

  ReportPresenter& presenter_;
  QString title_;
  bool open_ = false;
  std::string shown_;
  int repeats_ = 0;
  std::deque<Message> waiting_;
};

}  // namespace velmora::kit
