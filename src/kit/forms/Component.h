// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The roots of the component layer: every component has a name and a Tag.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace velmora::kit {

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Binds a handler method of a window to an event of any kind: Bind(this, &TForm1::BitBtn4Click),
// Bind(this, &TForm1::FormClose). A method that takes none of the event's arguments is called
// without them: Bind(this, &TForm2::NextLine).
template <class Owner, class Handler>
auto Bind(Owner* owner, Handler handler) {
  if constexpr (std::is_invocable_v<Handler, Owner*>) {
    return [owner, handler](auto&&...) { std::invoke(handler, owner); };
  } else {
    return [owner, handler]<class... Args>(Args&&... args) {
      std::invoke(handler, owner, std::forward<Args>(args)...);
    };
  }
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
