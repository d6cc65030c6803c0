#pragma once
// An image: holds the picture last loaded and draws it as its settings say:
// scaled to fit its area (Stretch), keeping its proportions (Proportional,
// which alone only shrinks a picture too big), and centred (Center). Pictures
// can be prepared ahead of the moment they are shown, so that showing one
// costs a stat() and a copy.

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "kit/forms/Control.h"
#include "kit/pictures/PreparedPicture.h"

namespace velmora::kit {

// Where a picture of size `picture` is drawn in an area of size `area` by the
// image's settings. With all three on this is the placement rule.
QRect FitPicture(QSize picture, QSize area, bool center, bool proportional, bool stretch);

class TImage : public QWidget, public TControl {
 public:
  TImage(QWidget* parent, std::string name);

  void SetCenter(bool on) {
    center_ = on;
    update();
  }
  void SetProportional(bool on) {
    proportional_ = on;
    update();
  }
  void SetStretch(bool on) {
    stretch_ = on;
    update();
  }
  void SetIncrementalDisplay(bool on) { incremental_ = on; }
  bool Center() const { return center_; }
  bool Proportional() const { return proportional_; }
  bool Stretch() const { return stretch_; }
  bool IncrementalDisplay() const { return incremental_; }
  bool IsWindowed() const override { return false; }

  // Loads a picture file in place of the picture held; a failed load raises
  // and keeps the picture held. A picture prepared for the image's present
  // size from a file that has not changed since is taken as it is.
  void LoadPicture(const std::string& path);
  // Reads and decodes a picture for the image's present size, ready for a
  // later LoadPicture; a file that cannot be read is left for that load to
  // report.
  void PreparePicture(const std::string& path);
  bool HasPicture() const { return picture_.has_value(); }
  // Where the picture held is drawn, in the image's coordinates.
  QRect PicturePlacement() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const PreparedPicture* Prepared(const std::string& path) const;
  // Keeps `picture` as the one prepared for its path, in place of any before it.
  void Remember(PreparedPicture picture);
  void Forget(const std::string& path);

  bool center_ = false;
  bool proportional_ = false;
  bool stretch_ = false;
  bool incremental_ = false;
  std::optional<PreparedPicture> picture_;
  // A decode failure of the picture loaded last, reported at its first drawing.
  bool failurePending_ = false;
  std::vector<PreparedPicture> prepared_;
};

}  // namespace velmora::kit
