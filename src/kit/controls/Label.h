// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A label: a caption drawn in the label's font, on its colour or, when
// transparent, over whatever lies behind it.

#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

#include "kit/controls/LabelLayout.h"
#include "kit/forms/Control.h"
#include "store/text/Unicode.h"

namespace velmora::kit {

class TLabel : public QWidget, public TControl {
 public:
  TLabel(QWidget* parent, std::string name);

  // A caption of text bytes: 8-bit ones drawn as characters of the font's character set,
  // UTF-8 ones as Unicode whatever the font.
  void SetCaption(std::string_view bytes, store::TextKind kind = store::TextKind::kEightBit);
  // A caption of window text.
  void SetCaption(std::u8string_view text);
  // The caption as it was given: the bytes, or the window text's UTF-8.
  const std::string& Caption() const { return caption_; }
  // The characters the caption draws.
  QString CaptionText() const;
  // Where the caption's rows go in the label as it is now: what painting draws. Laid out once
  // for a caption, font and size, however often it is painted.
  const LabelLayout& Layout() const;

  void SetAlignment(TAlignment alignment);
  void SetAutoSize(bool autoSize);
  void SetTransparent(bool transparent);
  void SetWordWrap(bool wordWrap);
  bool Transparent() const { return transparent_; }

  bool IsWindowed() const override { return false; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void AppearanceChanged() override;

 private:
  void FitToCaption();
  // The part of the label the caption's rows take, as last laid out; all of it if not known.
  QRect Inked() const;
  void UpdateCaption(QRect before);

  std::string caption_;
  bool captionIsBytes_ = false;  // drawn by the font's character set
  TAlignment alignment_ = TAlignment::taLeftJustify;
  bool autoSize_ = true;
  bool transparent_ = false;
  bool wordWrap_ = false;
  mutable std::optional<LabelLayout> layout_;
  mutable QSize layoutSize_;
};

}  // namespace velmora::kit
