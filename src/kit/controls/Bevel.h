#pragma once
// A bevel: a lowered or raised frame drawn on the window, beneath its
// windowed components.

#include <QWidget>

#include "kit/forms/Control.h"

namespace velmora::kit {

enum class TBevelStyle { bsLowered, bsRaised };

class TBevel : public QWidget, public TControl {
 public:
  TBevel(QWidget* parent, std::string name);

  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle style);
  bool IsWindowed() const override { return false; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TBevelStyle style_ = TBevelStyle::bsLowered;
};

}  // namespace velmora::kit
