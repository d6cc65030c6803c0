// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The roots of the component layer: every component has a name and a Tag.

#include <cstdint>
#include <functional>
#include <string>

namespace velmora::kit {

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Binds a handler method of a window to an event: Bind(this, &TForm1::BitBtn4Click).
template <class Owner>
TNotifyEvent Bind(Owner* owner, void (Owner::*handler)(TObject*)) {
  return [owner, handler](TObject* sender) { (owner->*handler)(sender); };
}

// A named part of a window; Tag is free for the program's own counters.
class TComponent : public TObject {
 public:
  explicit TComponent(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

 private:
  std::string name_;
  int tag_ = 0;
};

}  // namespace velmora::kit
