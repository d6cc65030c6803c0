// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colour list: named colours with a swatch each, an optional "Custom..."
// entry that asks the colour dialog, and a selection read and set by value.

#include <QComboBox>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "kit/forms/Component.h"
#include "kit/forms/Control.h"
#include "kit/forms/FlagSet.h"
#include "kit/text/Color.h"

namespace velmora::kit {

// Which groups of colours the list offers, and how it names them.
enum class TColorBoxStyle : std::uint8_t {
  cbStandardColors = 1,
  cbExtendedColors = 2,
  cbSystemColors = 4,
  cbIncludeDefault = 8,
  cbCustomColor = 16,
  cbPrettyNames = 32,
};

using TColorBoxStyles = FlagSet<TColorBoxStyle>;

// A drop-down list of colours, each entry a name beside a swatch.
class TColorBox : public QComboBox, public TControl {
 public:
  TColorBox(QWidget* parent, std::string name);
  ~TColorBox() override;

  // Fills the list anew with the groups the style names; the selection
  // survives by value, and a value set before the first filling is applied.
  void SetStyle(TColorBoxStyles style);
  TColorBoxStyles Style() const { return style_; }

  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int height);

  // A flat box draws a soft one-pixel bevel instead of the raised frame.
  bool Flat() const { return flat_; }
  void SetFlat(bool flat);

  // The value of the selected entry. Setting it selects the first entry other
  // than "Custom..." that carries the value, or else puts the value into
  // "Custom..." and selects that; before the list is filled it is held.
  TColor Selected() const;
  void SetSelected(TColor color);

  int ItemIndex() const { return currentIndex(); }
  void SetItemIndex(int index);

  int Count() const { return count(); }
  std::string ItemName(int index) const;
  TColor ItemColor(int index) const;

  // Runs when the user changes the selection, never when the program does.
  TNotifyEvent OnChange;

  // Drops the list down, wide enough for its longest name.
  void showPopup() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool HasCustomEntry() const;
  void Fill();
  void SetItemColor(int index, TColor color);
  void RefreshSwatches();
  // Styles the box for its look. Until the box is first polished (as it is first shown) this
  // only notes that it is to be done, so that a box set up in steps is styled once.
  void ApplyLook();
  void SelectSilently(int index);
  // The user chose an entry: in the dropped-down list, or by moving onto it
  // with the keys or the wheel while the list is closed.
  void UserChose(int index);
  void PickCustomColor();
  void Change();

  TColorBoxStyles style_;
  int itemHeight_ = 16;
  bool flat_ = false;
  bool lookPending_ = false;
  // The value Selected reports while no entry stands selected: the one set
  // before the list was filled, or one no entry carries.
  TColor held_ = clBlack;
  TColor customColor_ = clBlack;
  // True while a key or wheel event of the closed list is processed, so that
  // a move onto "Custom..." takes its colour instead of opening the dialog.
  bool movingClosed_ = false;
  class SwatchModel;
  SwatchModel* model_;
};

}  // namespace velmora::kit
