/*
 * Declares a windowless image widget that holds four display flags. Changing centring, proportion
 * or stretch asks for a repaint.
 */
#pragma once
// An image: a picture drawn centred and scaled to fit, keeping its proportions.

#include <QImage>
#include <QWidget>

#include "kit/Control.h"

namespace velmora::kit {

class TImage : public QWidget, public TControl {
 public:
  TImage(QWidget* parent, std::string name);

  void SetCenter(bool on) { center_ = on; update(); }
  void SetProportional(bool on) { proportional_ = on; update(); }
  void SetStretch(bool on) { stretch_ = on; update(); }
  // Unlike the three setters above, this one asks for no repaint.
  void SetIncrementalDisplay(bool on) { incremental_ = on; }
  bool Center() const { return center_; }
  bool Proportional() const { return proportional_; }
  bool Stretch() const { return stretch_; }
  bool IncrementalDisplay() const { return incremental_; }
  bool IsWindowed() const override { return false; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool center_ = false;
  bool proportional_ = false;
  bool stretch_ = false;
  bool incremental_ = false;
};

}  // namespace velmora::kit
