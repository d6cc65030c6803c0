// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/forms/Control.h"

#include "kit/frames/Composer.h"

namespace velmora::kit {

TControl::TControl(QWidget& widget, std::string name)
    : TComponent(std::move(name)), widget_(widget) {
  // The Qt object name is the component name, so looking up a widget by name finds the component
  // of that name.
  widget_.setObjectName(QString::fromStdString(Name()));
}

// Every component is its own widget, so the widget's dynamic type tells.
TControl* TControl::Of(QWidget* widget) {
  return dynamic_cast<TControl*>(widget);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  widget_.setGeometry(left, top, width, height);
}

TColor TControl::Color() const {
  // While ParentColor holds, the colour comes from the nearest enclosing kit component, asked in
  // turn; with no parent, or a parent that is not a kit component, colour_ is used.
  if (parentColor_) {
    if (auto* parent = Of(widget_.parentWidget())) return parent->Color();
  }
  return color_;
}

void TControl::SetColor(TColor color) {
  // Setting a colour ends inheritance for this control, then refreshes descendants that still
  // inherit.
  color_ = color;
  parentColor_ = false;
  AppearanceChanged();
  PropagateToChildren();
}

const TFont& TControl::Font() const {
  if (parentFont_) {
    if (auto* parent = Of(widget_.parentWidget())) return parent->Font();
  }
  return font_;
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  parentFont_ = false;
  AppearanceChanged();
  PropagateToChildren();
}

void TControl::SetAlign(TAlign align) {
  align_ = align;
  if (auto* parent = Of(widget_.parentWidget())) parent->Realign();
}

void TControl::AppearanceChanged() {
  widget_.setFont(Font().ToQFont());
  QPalette palette = widget_.palette();
  // The font's colour becomes the text colour in three palette roles, so labels, buttons and edits
  // all draw their text in it.
  const QColor text = ToQColor(Font().Color(), clWindowText);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::Text, text);
  widget_.setPalette(palette);
  TRepaintLog::Update(widget_);
}

void TControl::PropagateToChildren() {
  for (QObject* child : widget_.children()) {
    if (auto* control = Of(qobject_cast<QWidget*>(child))) {
      // Only children that inherit font or colour are refreshed, and the walk goes down only
      // through them; a child with its own font and colour, which this change leaves as it is,
      // stops it.
      if (control->parentFont_ || control->parentColor_) {
        control->AppearanceChanged();
        control->PropagateToChildren();
      }
    }
  }
}

void TControl::Realign() {
  const QRect area = ClientArea();
  for (QObject* child : widget_.children()) {
    auto* control = Of(qobject_cast<QWidget*>(child));
    // Each child aligned to alClient is given the whole client area, so two such children overlap.
    if (control && control->align_ == TAlign::alClient) control->widget_.setGeometry(area);
  }
}

}  // namespace velmora::kit
