// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/dialogs/ErrorReport.h"

#include <algorithm>

namespace velmora::kit {

QString ApplicationTitle(const QString& executableFileName) {
  // Everything up to the first full stop: "EDITOR.EXE" gives "EDITOR", then "Editor". A name with
  // no full stop is taken whole.
  QString title = executableFileName.section('.', 0, 0);
  // A title of one character or none is left as it is.
  if (title.size() > 1) title = title.left(1) + title.mid(1).toLower();
  return title;
}

QString ReportText(const std::string& message) {
  QString text = QString::fromUtf8(message.data(), qsizetype(message.size()));
  // Compared as an unsigned byte, so "File not found" gains a full stop, while text ending in '.',
  // '!' or ')' does not. A trailing UTF-8 byte (0x80 or above) also sorts after the full stop.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') text += '.';
  return text;
}

ErrorReport::ErrorReport(ReportPresenter& presenter, QString title)
    : presenter_(presenter), title_(std::move(title)) {}

void ErrorReport::Report(const std::string& message, ReportAlternative alternative) {
  if (open_) {
    if (message == shown_) {
      // The box shows the new count. repeats_ goes back to 0 whenever Show opens a box.
      presenter_.SetRepeats(++repeats_);
    } else if (std::none_of(waiting_.begin(), waiting_.end(),
                            [&](const Message& waiting) { return waiting.text == message; })) {
      // A text already waiting is dropped, even with a different alternative, so each distinct
      // text waits at most once.
      waiting_.push_back({message, std::move(alternative)});
    }
    return;
  }
  Show({message, std::move(alternative)});  // nothing waits while no box is open
}

void ErrorReport::ShowNext() {
  if (waiting_.empty()) return;
  // Moved out before pop_front destroys the front element.
  Message next = std::move(waiting_.front());
  waiting_.pop_front();
  Show(std::move(next));
}

void ErrorReport::Show(Message message) {
  shown_ = std::move(message.text);
  repeats_ = 0;
  // open_ is set before Open is called, so a Report made while the box opens is counted or queued
  // instead of opening a second box.
  open_ = true;
  presenter_.Open(title_, ReportText(shown_), message.alternative.caption,
                  [this, chosen = std::move(message.alternative.chosen)](ReportButton button) {
                    // Cleared first, so chosen() or the next Show sees no box open.
                    open_ = false;
                    // Choosing the alternative returns without ShowNext, leaving the waiting
                    // reports unshown. A pressed alternative with no action falls through to
                    // ShowNext.
                    if (button == ReportButton::Alternative && chosen) {
                      chosen();
                      return;
                    }
                    ShowNext();
                  });
}

}  // namespace velmora::kit
