// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An image: holds the picture last loaded and draws it as its settings say:
// scaled to fit its area (Stretch), keeping its proportions (Proportional,
// which alone only shrinks a picture too big), and centred (Center). Pictures
// can be prepared ahead of the moment they are shown, away from the window's
// thread, so that showing one costs a stat() and a copy.

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/forms/Control.h"
#include "kit/pictures/PreparedPicture.h"
#include "kit/time/Scheduler.h"
#include "store/files/FileIdentity.h"

namespace velmora::kit {

class PictureJob;

// Where a picture of size `picture` is drawn in an area of size `area` by the
// image's settings. With all three on this is the placement rule.
QRect FitPicture(QSize picture, QSize area, bool center, bool proportional, bool stretch);

class TImage : public QWidget, public TControl {
 public:
  TImage(QWidget* parent, std::string name);
  ~TImage() override;
  TImage(const TImage&) = delete;
  TImage& operator=(const TImage&) = delete;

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
  // size from a file that has not changed since is taken as it is; one still
  // being prepared for this size is waited for, and taken if its file has not
  // changed meanwhile; otherwise the file is read and decoded now.
  void LoadPicture(const std::string& path);
  // Has a picture read and decoded for the image's present size on the worker
  // thread, ready for a later LoadPicture, and keeps it ready from then on:
  // prepared again for a new size when the image is resized, and again when the
  // file changes (looked at once a second). A file that cannot be read is left
  // for that load to report.
  void PreparePicture(const std::string& path);
  // Whether a preparation is under way on the worker thread.
  bool Preparing() const;
  // How many loads found no picture prepared and read and decoded the file themselves.
  int LoadsDecodedAtOnce() const { return loadsDecodedAtOnce_; }
  bool HasPicture() const { return picture_.has_value(); }
  // Where the picture held is drawn, in the image's coordinates.
  QRect PicturePlacement() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A picture the image keeps prepared, with the preparation under way for it.
  struct Wanted {
    std::string path;
    // The file as it was last looked at.
    std::optional<store::FileIdentity> seen;
    std::shared_ptr<PictureJob> job;
  };

  const PreparedPicture* Prepared(const std::string& path) const;
  // Where `picture` is drawn at `dpr` device pixels to a pixel, in the image's coordinates;
  // and the whole pixels it covers there.
  QRectF Target(const PreparedPicture& picture, qreal dpr) const;
  QRect DrawnArea(const PreparedPicture& picture, qreal dpr) const;
  Wanted* Find(const std::string& path);
  // Starts preparing the picture for the present size, in place of a preparation under way.
  void StartPreparing(Wanted& wanted);
  // A preparation handed back through the event loop.
  void Deliver(const std::shared_ptr<PictureJob>& job);
  // Prepares again each wanted picture whose file changed since it was last looked at.
  void LookAtFiles();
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
  std::vector<Wanted> wanted_;
  std::unique_ptr<TimerSlot> watch_;
  int loadsDecodedAtOnce_ = 0;
};

}  // namespace velmora::kit
