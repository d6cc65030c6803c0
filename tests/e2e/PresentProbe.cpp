// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/PresentProbe.h"

#include <optional>

#include <poll.h>
#include <xcb/present.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

namespace velmora::e2e {

// Shared by the reader thread and the probe's callers: the connection, root, opcode and patch are
// set before the thread starts and then only read, `completions` and `changes` are guarded by
// `mutex`, and `last` is touched only by Take and Look, which both run on the reader thread.
struct PresentProbe::State {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  std::uint8_t opcode = 0;
  QRect patch;
  std::atomic<bool> stop{false};
  mutable std::mutex mutex;
  std::vector<Completion> completions;
  std::vector<std::uint64_t> changes;  // when a read between completions found a change
  QImage last;                         // the rectangle as last read
  std::thread reader;

  // Microseconds from CLOCK_MONOTONIC, the unit in which ForeignChanges compares these times with
  // the completions' ust.
  static std::uint64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * 1'000'000u + std::uint64_t(now.tv_nsec) / 1000u;
  }

  // Setting `stop` ends Run's loop within one 3 ms poll; the join comes before the disconnect so
  // the thread never uses a closed connection.
  ~State() {
    stop = true;
    if (reader.joinable()) reader.join();
    if (c) xcb_disconnect(c);
  }

  // Recurses through the tree as it stands now: windows created inside it later are not watched. A
  // failed tree query still leaves this window selected.
  void Select(xcb_window_t window) {
    xcb_present_select_input(c, xcb_generate_id(c), window, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) Select(children[i]);
    std::free(tree);
  }

  // Reads the patch from the root with all planes and views the reply as rows of exactly width × 4
  // bytes. The view points into the reply, so it is copied before the reply is freed. An empty
  // image means the read failed.
  QImage Read() const {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(patch.x()),
                      std::int16_t(patch.y()), std::uint16_t(patch.width()),
                      std::uint16_t(patch.height()), ~0u),
        nullptr);
    if (!reply) return {};
    const QImage view(xcb_get_image_data(reply), patch.width(), patch.height(),
                      qsizetype(patch.width()) * 4, QImage::Format_RGB32);
    QImage copy = view.copy();
    std::free(reply);
    return copy;
  }

  // Queued events are drained first; the screen is read only when a 3 ms poll finds nothing to
  // read, so Look runs in quiet spans between completions.
  void Run() {
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (!stop) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        Take(event);
        std::free(event);
      }
      if (xcb_connection_has_error(c)) return;
      if (poll(&fd, 1, 3) == 0) Look();
    }
  }

  // Between completions the rectangle changes only just after one, as the present ran.
  void Look() {
    QImage now = Read();
    if (now.isNull()) return;
    const std::uint64_t at = Now();
    // The first successful read only sets the baseline; a later read that differs records when it
    // was taken.
    if (!last.isNull() && now != last) {
      const std::lock_guard lock(mutex);
      changes.push_back(at);
    }
    last = std::move(now);
  }

  void Take(xcb_generic_event_t* event) {
    // The mask drops the bit that marks a sent event; Present events come as generic events tagged
    // with the extension's opcode.
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return;
    auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
    if (generic->extension != opcode || generic->event_type != XCB_PRESENT_COMPLETE_NOTIFY) return;
    auto* complete = reinterpret_cast<xcb_present_complete_notify_event_t*>(event);
    Completion completion;
    completion.window = complete->window;
    completion.serial = complete->serial;
    completion.msc = complete->msc;
    completion.ust = complete->ust;
    completion.skipped = complete->mode == XCB_PRESENT_COMPLETE_MODE_SKIP;
    completion.pixmap = complete->kind == XCB_PRESENT_COMPLETE_KIND_PIXMAP;
    // Only a shown pixmap present reads the screen. Its read becomes Look's baseline, so the
    // change that present made is not counted again by Look.
    if (completion.pixmap && !completion.skipped) {
      completion.patch = Read();
      last = completion.patch;
    }
    const std::lock_guard lock(mutex);
    completions.push_back(std::move(completion));
  }
};

// On failure `problem` is set and nothing is returned; the State then goes with its connection.
// The reader thread starts last, after the selection is flushed.
std::unique_ptr<PresentProbe> PresentProbe::Watch(const std::string& display, WindowId window,
                                                  const QRect& patch, std::string& problem) {
  auto state = std::make_unique<State>();
  state->c = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(state->c)) {
    problem = "the probe cannot connect to " + display;
    return nullptr;
  }
  const xcb_query_extension_reply_t* present = xcb_get_extension_data(state->c, &xcb_present_id);
  if (!present || !present->present) {
    problem = "the X server has no Present extension";
    return nullptr;
  }
  state->opcode = present->major_opcode;
  state->root = xcb_setup_roots_iterator(xcb_get_setup(state->c)).data->root;
  state->patch = patch;
  state->Select(xcb_window_t(window));
  xcb_flush(state->c);
  State* s = state.get();
  // The raw pointer stays valid: the probe owns the State, whose destructor joins this thread
  // before it is freed.
  state->reader = std::thread([s] { s->Run(); });
  return std::unique_ptr<PresentProbe>(new PresentProbe(std::move(state)));
}

PresentProbe::PresentProbe(std::unique_ptr<State> state) : state_(std::move(state)) {}
PresentProbe::~PresentProbe() = default;

std::vector<PresentProbe::Completion> PresentProbe::Completions() const {
  const std::lock_guard lock(state_->mutex);
  return state_->completions;
}

std::vector<std::uint64_t> PresentProbe::ForeignChanges() const {
  const std::lock_guard lock(state_->mutex);
  std::vector<std::uint64_t> foreign;
  for (const std::uint64_t at : state_->changes) {
    // A change counts as the present's own when a shown pixmap completed shortly before it: with
    // ust 1,000,000, a change at 1,025,000 is 25,000 µs later and explained, one at 1,050,000 is
    // foreign.
    const bool explained = std::any_of(
        state_->completions.begin(), state_->completions.end(), [&](const Completion& c) {
          return c.pixmap && !c.skipped && c.ust <= at + 1000 && at - c.ust < 40'000;
        });
    if (!explained) foreign.push_back(at);
  }
  return foreign;
}

bool PresentProbe::WaitFor(const std::function<bool(const std::vector<Completion>&)>& done,
                           milliseconds timeout) {
  // Every 50 ms the completions are copied under the lock and handed to `done`.
  return WaitUntil([&] { return done(Completions()); }, timeout, milliseconds(50));
}

// Non-pixmap and skipped completions are passed over, and a flash still showing after the last
// completion is not counted. With a picture at msc 10 and 11 and none at 14, the flash is 14 − 10
// = 4 frames.
std::vector<int> FlashLengths(const std::vector<PresentProbe::Completion>& completions,
                              const std::function<bool(const QImage&)>& showsPicture) {
  std::vector<int> lengths;
  std::optional<std::uint64_t> since;
  for (const auto& c : completions) {
    if (!c.pixmap || c.skipped) continue;
    const bool picture = showsPicture(c.patch);
    if (picture && !since) since = c.msc;
    if (!picture && since) {
      lengths.push_back(int(c.msc - *since));
      since.reset();
    }
  }
  return lengths;
}

}  // namespace velmora::e2e
