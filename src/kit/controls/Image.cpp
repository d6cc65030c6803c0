// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/controls/Image.h"

#include <QMetaObject>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "kit/forms/Application.h"
#include "kit/frames/Composer.h"
#include "kit/pictures/ColourProfile.h"
#include "kit/pictures/PictureWorker.h"
#include "kit/pictures/Placement.h"

namespace velmora::kit {

QRect FitPicture(QSize picture, QSize area, bool center, bool proportional, bool stretch) {
  QSize size = picture;
  const bool tooBig = picture.width() > area.width() || picture.height() > area.height();
  if (stretch && !proportional) {
    size = area;
  } else if (stretch || (proportional && tooBig)) {
    size = PlacePicture(picture.width(), picture.height(), area.width(), area.height()).size();
  }
  const QPoint at =
      center ? QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2)
             : QPoint(0, 0);
  return QRect(at, size);
}

namespace {

// How often the files of the pictures kept prepared are looked at.
constexpr std::uint32_t kWatchIntervalMs = 1000;

PreparedPicture::Options OptionsFor(qreal ratio) {
  return {.ratio = ratio, .screen = ScreenColourSpace()};
}

}  // namespace

TImage::TImage(QWidget* parent, std::string name)
    : QWidget(parent), TControl(*this, std::move(name)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

TImage::~TImage() {
  // Cancelling holds back every delivery still to come, before the widget goes.
  for (const Wanted& wanted : wanted_) {
    if (wanted.job) wanted.job->Cancel();
  }
}

TImage::Wanted* TImage::Find(const std::string& path) {
  for (Wanted& wanted : wanted_) {
    if (wanted.path == path) return &wanted;
  }
  return nullptr;
}

bool TImage::Preparing() const {
  return std::any_of(wanted_.begin(), wanted_.end(),
                     [](const Wanted& w) { return w.job != nullptr; });
}

const PreparedPicture* TImage::Prepared(const std::string& path) const {
  for (const auto& picture : prepared_) {
    if (picture.Path() == path && picture.PreparedFor(size(), devicePixelRatioF())) {
      return &picture;
    }
  }
  return nullptr;
}

void TImage::LoadPicture(const std::string& path) {
  const QRect before = picture_ ? DrawnArea(*picture_, devicePixelRatioF()) : QRect();
  const PreparedPicture* ready = Prepared(path);
  Wanted* wanted = Find(path);
  if (!(ready && ready->StillCurrent()) && wanted && wanted->job &&
      wanted->job->For(size(), devicePixelRatioF())) {
    // The flash came before its picture was ready: the preparation under way is
    // further on than a new one would be, so the flash waits for it.
    const std::shared_ptr<PictureJob> job = std::move(wanted->job);
    if (std::optional<PreparedPicture> result = job->Wait()) Remember(std::move(*result));
    ready = Prepared(path);
  }
  if (ready && ready->StillCurrent()) {
    picture_ = *ready;
  } else {
    // Changed, gone or never prepared: read it now, with the load's errors.
    picture_ = PreparedPicture::Prepare(path, size(), OptionsFor(devicePixelRatioF()));
    ++loadsDecodedAtOnce_;
    Remember(*picture_);
    if (wanted) wanted->seen = store::FileIdentity::Of(path);
  }
  failurePending_ = picture_->DecodeFailure() != 0;
  // The area round a picture is the panel's: only where the old picture and the new lie
  // is drawn again.
  TRepaintLog::Update(*this, before | DrawnArea(*picture_, devicePixelRatioF()));
}

void TImage::PreparePicture(const std::string& path) {
  Wanted* wanted = Find(path);
  if (!wanted) wanted = &wanted_.emplace_back(Wanted{path, std::nullopt, nullptr});
  if (!watch_ && Application) {
    watch_ = Application->Clock().CreateSlot([this] { LookAtFiles(); });
    watch_->Start(kWatchIntervalMs);
  }
  if (const PreparedPicture* ready = Prepared(path); ready && ready->StillCurrent()) return;
  if (wanted->job && wanted->job->For(size(), devicePixelRatioF())) return;
  StartPreparing(*wanted);
}

void TImage::StartPreparing(Wanted& wanted) {
  if (wanted.job) wanted.job->Cancel();
  wanted.seen = store::FileIdentity::Of(wanted.path);
  // The job is handed back to this image through the event loop; the image cancels its
  // jobs before it goes, and a cancelled job delivers nothing.
  wanted.job = std::make_shared<PictureJob>(
      wanted.path, size(), OptionsFor(devicePixelRatioF()),
      [this](std::shared_ptr<PictureJob> job) {
        QMetaObject::invokeMethod(
            this, [this, job = std::move(job)] { Deliver(job); }, Qt::QueuedConnection);
      });
  PostPictureJob(wanted.job);
}

void TImage::Deliver(const std::shared_ptr<PictureJob>& job) {
  Wanted* wanted = Find(job->Path());
  if (!wanted || wanted->job != job) return;  // taken by a flash, or superseded
  wanted->job.reset();
  if (std::optional<PreparedPicture> result = job->Take()) {
    if (result->PreparedFor(size(), devicePixelRatioF())) Remember(std::move(*result));
  } else {
    Forget(job->Path());
  }
}

void TImage::LookAtFiles() {
  for (Wanted& wanted : wanted_) {
    if (store::FileIdentity::Of(wanted.path) != wanted.seen) StartPreparing(wanted);
  }
}

void TImage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (Wanted& wanted : wanted_) {
    if (Prepared(wanted.path)) continue;
    if (wanted.job && wanted.job->For(size(), devicePixelRatioF())) continue;
    StartPreparing(wanted);
  }
}

void TImage::Forget(const std::string& path) {
  std::erase_if(prepared_, [&](const PreparedPicture& p) { return p.Path() == path; });
}

void TImage::Remember(PreparedPicture picture) {
  Forget(picture.Path());
  prepared_.push_back(std::move(picture));
}

QRect TImage::PicturePlacement() const {
  return picture_ ? picture_->Placement() : QRect();
}

QRectF TImage::Target(const PreparedPicture& picture, qreal dpr) const {
  // A picture decoded for this size and screen is drawn pixel for pixel; one decoded for
  // another size or screen, or drawn otherwise than fitted, is scaled on the way.
  const bool fitted = center_ && proportional_ && stretch_;
  return fitted && picture.PreparedFor(size(), dpr)
             ? picture.Target()
             : QRectF(FitPicture(picture.PictureSize(), size(), center_, proportional_, stretch_));
}

QRect TImage::DrawnArea(const PreparedPicture& picture, qreal dpr) const {
  if (picture.Image().isNull()) return QRect();
  return Target(picture, dpr).toAlignedRect() & rect();
}

void TImage::paintEvent(QPaintEvent*) {
  if (!picture_) return;
  QPainter painter(this);
  // The area round the picture is left unpainted: the panel shows through.
  const QRectF target = Target(*picture_, painter.device()->devicePixelRatioF());
  if (!picture_->Image().isNull()) painter.drawImage(target, picture_->Image());
  if (failurePending_) {
    failurePending_ = false;
    Application->Dispatch([&] { picture_->RaiseDecodeFailure(); });
  }
}

}  // namespace velmora::kit
