#pragma once
// The open dialog's window: Qt's file dialog in its own widgets, which asks
// the open dialog's close query before it closes on a confirmed file.

#include <QFileDialog>
#include <QStringList>
#include <string_view>

#include "kit/dialogs/Dialogs.h"

namespace velmora::kit {

// Qt's name filters for a "name|mask|name|mask" filter; masks may be joined
// by ";". A trailing name without a mask is dropped.
QStringList QtNameFilters(std::string_view filter);
// Qt's default suffix for a default extension given as "txt", ".txt" or "*.txt".
QString QtDefaultSuffix(std::string_view extension);

// The modal window behind TOpenDialog::Execute; tests build it without
// running it, select a file and call accept().
class OpenFileDialog : public QFileDialog {
 public:
  explicit OpenFileDialog(TOpenDialog& dialog, QWidget* parent = nullptr);

  // A file confirmed: TOpenDialog::Confirm runs with its full path, and the
  // window closes when it allows. A folder is entered instead, as Qt does.
  void accept() override;

 private:
  TOpenDialog& dialog_;
};

}  // namespace velmora::kit
