// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/fields/ColorBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QListView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <algorithm>
#include <string_view>
#include <vector>

#include "kit/forms/Application.h"
#include "store/Error.h"

namespace velmora::kit {
namespace {

enum class Group : std::uint8_t { Custom, Standard, Extended, System, Default };

struct Entry {
  Group group;
  TColor value;  // for the custom entry: its colour when first filled
  std::string_view identifier;
  std::string_view readable;  // empty: derived from the identifier
};

// The list's entries in their order: "Custom..." first, then the standard
// colours, then the rest, each told by its value: the default colour, a system colour or an
// extended one.
const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> list = {{Group::Custom, clBlack, "Custom...", "Custom..."}};
    for (const NamedColor& color : kStandardColors) {
      list.push_back({Group::Standard, color.value, color.identifier, color.name});
    }
    for (const NamedColor& color : kMoreColors) {
      const Group group = color.value == clDefault ? Group::Default
                          : color.value < 0        ? Group::System
                                                   : Group::Extended;
      list.push_back({group, color.value, color.identifier, color.name});
    }
    return list;
  }();
  return entries;
}

bool Offered(Group group, TColorBoxStyles style) {
  switch (group) {
    case Group::Custom:
      return style.Contains(TColorBoxStyle::cbCustomColor);
    case Group::Standard:
      return style.Contains(TColorBoxStyle::cbStandardColors);
    case Group::Extended:
      return style.Contains(TColorBoxStyle::cbExtendedColors);
    case Group::System:
      return style.Contains(TColorBoxStyle::cbSystemColors);
    case Group::Default:
      return style.Contains(TColorBoxStyle::cbIncludeDefault);
  }
  return false;
}

// "clHotLight" reads "Hot Light": the identifier without its prefix, with a
// space before every capital but the first.
QString ReadableFromIdentifier(std::string_view identifier) {
  if (identifier.starts_with("cl")) identifier.remove_prefix(2);
  QString name;
  for (std::size_t i = 0; i < identifier.size(); ++i) {
    const char c = identifier[i];
    if (i > 0 && c >= 'A' && c <= 'Z') name += QLatin1Char(' ');
    name += QLatin1Char(c);
  }
  return name;
}

QString ShownName(const Entry& entry, bool pretty) {
  if (!pretty) return QString::fromLatin1(entry.identifier);
  if (entry.readable.empty()) return ReadableFromIdentifier(entry.identifier);
  return QString::fromLatin1(entry.readable);
}

// Gives every row of the dropped-down list the box's item height, and the width of its swatch
// and name. Measured here rather than by the style, which would draw the swatch and lay out
// the name as a paragraph only to learn a width the list hardly uses.
class ItemDelegate : public QStyledItemDelegate {
 public:
  ItemDelegate(QObject* parent, const int& height) : QStyledItemDelegate(parent), height_(height) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString name = index.data(Qt::DisplayRole).toString();
    // The style's margins round the swatch and round the name.
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    return {option.decorationSize.width() + option.fontMetrics.horizontalAdvance(name) + 4 * margin,
            height_};
  }

 private:
  const int& height_;
};

// Rows the dropped-down list shows at once before it scrolls.
constexpr int kVisibleRows = 16;

}  // namespace

// The list's entries, each with its colour. A swatch is drawn when an entry
// is first shown (the closed box shows one, the dropped-down list a page) and
// kept, by colour, until the palette or the swatch size changes.
class TColorBox::SwatchModel final : public QStandardItemModel {
 public:
  explicit SwatchModel(TColorBox& box) : QStandardItemModel(0, 1, &box), box_(box) {}

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DecorationRole) return QStandardItemModel::data(index, role);
    const TColor color = TColor(QStandardItemModel::data(index, Qt::UserRole).toInt());
    QIcon& swatch = swatches_[color];
    if (swatch.isNull()) swatch = ColorSwatch(color, box_.iconSize());
    return swatch;
  }

  void ForgetSwatches() { swatches_.clear(); }

 private:
  const TColorBox& box_;
  mutable QHash<TColor, QIcon> swatches_;
};

TColorBox::TColorBox(QWidget* parent, std::string name)
    : QComboBox(parent), TControl(*this, std::move(name)), model_(new SwatchModel(*this)) {
  setModel(model_);
  setItemDelegate(new ItemDelegate(this, itemHeight_));
  // Every row has the item height, so the list measures one row, not each
  // of them again at every change of style, palette or font.
  if (auto* list = qobject_cast<QListView*>(view())) list->setUniformItemSizes(true);
  setIconSize(QSize(itemHeight_ + 6, itemHeight_ - 4));
  setMaxVisibleItems(kVisibleRows);
  ApplyLook();
  // `activated` is the user's choice (in the dropped-down list, or a key or wheel move while it
  // is closed), even of the entry already selected, so "Custom..." asks again when chosen again.
  connect(this, &QComboBox::activated, this, [this](int index) { UserChose(index); });
}

TColorBox::~TColorBox() = default;

void TColorBox::SetStyle(TColorBoxStyles style) {
  style_ = style;
  Fill();
}

void TColorBox::SetItemHeight(int height) {
  itemHeight_ = std::max(height, 6);
  setIconSize(QSize(itemHeight_ + 6, itemHeight_ - 4));
  // The new icon size makes the list measure its rows again when it is next shown.
  RefreshSwatches();
}

void TColorBox::SetFlat(bool flat) {
  if (flat == flat_) return;
  flat_ = flat;
  ApplyLook();
}

TColor TColorBox::Selected() const {
  const int index = currentIndex();
  return index >= 0 ? ItemColor(index) : held_;
}

void TColorBox::SetSelected(TColor color) {
  held_ = color;
  if (count() == 0) return;
  // "Custom..." is never where a value is looked for: an entry of its own
  // wins, and "Custom..." takes only values no other entry carries.
  const int first = HasCustomEntry() ? 1 : 0;
  int index = -1;
  for (int i = first; i < count() && index < 0; ++i) {
    if (ItemColor(i) == color) index = i;
  }
  if (index < 0 && HasCustomEntry()) {
    SetItemColor(0, color);
    index = 0;
  }
  SelectSilently(index);
}

void TColorBox::SetItemIndex(int index) {
  SelectSilently(index >= 0 && index < count() ? index : -1);
}

std::string TColorBox::ItemName(int index) const {
  CheckListIndex(index, count());
  return itemText(index).toStdString();
}

TColor TColorBox::ItemColor(int index) const {
  CheckListIndex(index, count());
  return TColor(itemData(index).toInt());
}

void TColorBox::showPopup() {
  ensurePolished();
  const QAbstractItemView& list = *view();
  const QFontMetrics metrics(list.font());
  int widest = 0;
  for (int i = 0; i < count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
  // The swatch, the gaps around it and the text, and the scroll bar.
  const int needed = widest + iconSize().width() + 4 * metrics.averageCharWidth() +
                     list.verticalScrollBar()->sizeHint().width() + 2 * list.frameWidth();
  view()->setMinimumWidth(std::max(width(), needed));
  QComboBox::showPopup();
}

void TColorBox::keyPressEvent(QKeyEvent* event) {
  // Enter belongs to the window, whose default button it presses.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->ignore();
    return;
  }
  const QScopedValueRollback moving(movingClosed_, true);
  QComboBox::keyPressEvent(event);
}

void TColorBox::wheelEvent(QWheelEvent* event) {
  const QScopedValueRollback moving(movingClosed_, true);
  QComboBox::wheelEvent(event);
}

void TColorBox::changeEvent(QEvent* event) {
  QComboBox::changeEvent(event);
  // System colours are drawn from the palette, so their swatches follow it.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
    RefreshSwatches();
  }
}

bool TColorBox::HasCustomEntry() const {
  return style_.Contains(TColorBoxStyle::cbCustomColor) && count() > 0;
}

void TColorBox::Fill() {
  if (count() > 0) held_ = Selected();
  const bool pretty = style_.Contains(TColorBoxStyle::cbPrettyNames);
  {
    const QSignalBlocker blocker(this);
    clear();
    for (const Entry& entry : Entries()) {
      if (!Offered(entry.group, style_)) continue;
      addItem(ShownName(entry, pretty));
      SetItemColor(count() - 1, entry.group == Group::Custom ? customColor_ : entry.value);
    }
  }
  SetSelected(held_);
}

void TColorBox::SetItemColor(int index, TColor color) {
  if (index == 0 && HasCustomEntry()) customColor_ = color;
  setItemData(index, QVariant(int(color)), Qt::UserRole);
}

void TColorBox::RefreshSwatches() {
  model_->ForgetSwatches();
  update();
}

bool TColorBox::event(QEvent* event) {
  const bool handled = QComboBox::event(event);
  if (event->type() == QEvent::Polish && lookPending_) ApplyLook();
  return handled;
}

void TColorBox::ApplyLook() {
  lookPending_ = !testAttribute(Qt::WA_WState_Polished);
  if (lookPending_) return;
  // The list always drops down below the box with a scroll bar, as a classic
  // list does, rather than as a menu laid over it that some styles prefer.
  QString sheet = QStringLiteral("QComboBox { combobox-popup: 0; }");
  // Flat: no raised button frame, but a one-pixel border in the palette's mid
  // tone with slightly rounded corners around the field in the base colour.
  if (flat_) {
    sheet += QStringLiteral(
        "QComboBox { border: 1px solid palette(mid); border-radius: 2px;"
        " padding: 0px 4px 0px 3px; background: palette(base); }"
        "QComboBox:focus { border-color: palette(highlight); }");
  }
  setStyleSheet(sheet);
}

void TColorBox::SelectSilently(int index) {
  const QSignalBlocker quiet(this);
  setCurrentIndex(index);
}

void TColorBox::UserChose(int index) {
  if (index == 0 && HasCustomEntry() && !movingClosed_) {
    PickCustomColor();
    return;
  }
  Change();
}

void TColorBox::PickCustomColor() {
  // A cancelled dialog leaves the list on "Custom...".
  const std::optional<TColor> picked = Application->Dialogs().ExecuteColor(ItemColor(0));
  if (!picked) return;
  SetItemColor(0, *picked);
  Change();
}

void TColorBox::Change() {
  if (!OnChange) return;
  Application->Dispatch([this] { OnChange(this); });
}

}  // namespace velmora::kit
