// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the two mandala pictures the program flashes and writes them as
// baseline JPEG files: make_mandalas <first.jpg> <second.jpg>. With --icon it
// draws the program's icon instead, the heart of the first mandala in a round
// of its own, as a PNG file of the given size in pixels:
// make_mandalas --icon <size> <icon.png>. Below 64 pixels the icon is a simpler figure of the
// same mandala (two rounds of eight petals about a golden heart, on the night-blue ground), whose
// few broad shapes still read as a mandala at 16 pixels; --svg writes that figure as a scalable
// drawing: make_mandalas --svg <icon.svg>.
//
// Each picture is computed per pixel in polar coordinates: layers of petals,
// dots, bands and stars, each repeated with n-fold mirror symmetry, described
// by signed distances so that every edge is anti-aliased to the pixel and can
// carry an outline and a soft shadow. Colours blend in linear light.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "jpeg/JpegEncoder.h"

namespace {

constexpr int kSize = 1200;
constexpr float kPi = 3.14159265358979f;

struct Vec {
  float x, y;
};

float Length(Vec v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}
float Clamp01(float v) {
  return std::clamp(v, 0.f, 1.f);
}
float Smooth(float from, float to, float v) {
  const float t = Clamp01((v - from) / (to - from));
  return t * t * (3 - 2 * t);
}

// A colour in linear light.
struct Colour {
  float r = 0, g = 0, b = 0;
};

Colour Mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Colour Scale(Colour c, float k) {
  return {c.r * k, c.g * k, c.b * k};
}
Colour Add(Colour a, Colour b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}

float ToLinear(float v) {
  return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}
unsigned char ToSrgb(float v) {
  v = Clamp01(v);
  const float s = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
  return static_cast<unsigned char>(std::lround(s * 255));
}

// A colour from its sRGB hex code, 0xRRGGBB.
Colour Hex(unsigned code) {
  return {ToLinear(static_cast<float>(code >> 16 & 0xff) / 255),
          ToLinear(static_cast<float>(code >> 8 & 0xff) / 255),
          ToLinear(static_cast<float>(code & 0xff) / 255)};
}

// Where a point lies relative to a shape: the signed distance to its edge
// (negative inside) and two coordinates for shading it, `along` its length
// (0 at its root, 1 at its tip) and `across` it (0 on its axis, 1 at its side).
struct Hit {
  float distance;
  float along;
  float across;
};

// A petal pointed at both ends (a vesica, two circles' intersection) on the
// x axis from `root` to `tip`, `width` at its widest.
Hit Vesica(Vec q, float root, float tip, float width) {
  const float half = (tip - root) / 2, w = width / 2;
  const float radius = (w + half * half / w) / 2, offset = (half * half / w - w) / 2;
  const float px = std::fabs(q.y), py = std::fabs(q.x - (root + tip) / 2);
  const float b = std::sqrt(radius * radius - offset * offset);
  const float d =
      (py - b) * offset > px * b ? Length({px, py - b}) : Length({px + offset, py}) - radius;
  return {d, Clamp01((q.x - root) / (tip - root)), std::fabs(q.y) / w};
}

// A lotus petal: round at its root, drawn to a point at its tip, `width` at
// its widest. Its outline is a width profile along the axis, kept as a fine
// polyline so that the distance to it is exact at the root and the tip too.
class Lotus {
 public:
  Lotus(float root, float tip, float width, float fullness)
      : root_(root), tip_(tip), width_(width), fullness_(fullness) {
    for (int i = 0; i <= kSteps; ++i) {
      const float t = static_cast<float>(i) / kSteps;
      outline_.push_back({root + (tip - root) * t, HalfWidth(t)});
    }
  }

  Hit operator()(Vec q) const {
    const float y = std::fabs(q.y);
    const float margin = 0.06f;
    if (q.x < root_ - margin || q.x > tip_ + margin || y > width_ / 2 + margin) return {1, 0, 1};
    float nearest = 1e9f;
    for (std::size_t i = 1; i < outline_.size(); ++i) {
      const Vec a = outline_[i - 1], b = outline_[i];
      const Vec ab = {b.x - a.x, b.y - a.y}, aq = {q.x - a.x, y - a.y};
      const float k = Clamp01((aq.x * ab.x + aq.y * ab.y) / (ab.x * ab.x + ab.y * ab.y));
      nearest = std::min(nearest, Length({aq.x - ab.x * k, aq.y - ab.y * k}));
    }
    const float t = (q.x - root_) / (tip_ - root_);
    const float h = t > 0 && t < 1 ? HalfWidth(t) : 0;
    const bool inside = y < h;
    return {inside ? -nearest : nearest, Clamp01(t), h > 0 ? y / h : 1};
  }

 private:
  static constexpr int kSteps = 96;

  float HalfWidth(float t) const {
    return width_ / 2 * std::pow(std::sin(kPi * std::pow(t, fullness_)), 0.75f) * (1 - 0.15f * t);
  }

  float root_, tip_, width_, fullness_;
  std::vector<Vec> outline_;
};

Hit Disc(Vec q, Vec centre, float radius) {
  const float d = Length({q.x - centre.x, q.y - centre.y});
  return {d - radius, d / radius, d / radius};
}

// A ring about the mandala's centre, between radii `inner` and `outer`.
Hit Band(float r, float inner, float outer) {
  const float mid = (inner + outer) / 2, half = (outer - inner) / 2;
  return {std::fabs(r - mid) - half, (r - inner) / (outer - inner), std::fabs(r - mid) / half};
}

// An n-pointed star about the centre, points at `outer`, notches at `inner`.
Hit Star(float r, float angle, int points, float inner, float outer) {
  const float sector = 2 * kPi / static_cast<float>(points);
  float a = std::fmod(angle, sector);
  if (a < 0) a += sector;
  a = std::fabs(a - sector / 2);
  const Vec p = {r * std::cos(a), r * std::sin(a)};
  // The edge from the notch (at half a sector) to the point (on the axis).
  const Vec notch = {inner * std::cos(sector / 2), inner * std::sin(sector / 2)};
  const Vec tip = {outer, 0};
  const Vec edge = {notch.x - tip.x, notch.y - tip.y};
  const Vec rel = {p.x - tip.x, p.y - tip.y};
  const float k = Clamp01((rel.x * edge.x + rel.y * edge.y) / (edge.x * edge.x + edge.y * edge.y));
  const float d = Length({rel.x - edge.x * k, rel.y - edge.y * k});
  const float side = rel.x * edge.y - rel.y * edge.x;
  return {side < 0 ? -d : d, r / outer, a / (sector / 2)};
}

// One ring of a mandala: a shape repeated `fold` times about the centre, each
// mirrored about its own axis, with a fill, an outline and a shadow.
struct Layer {
  int fold = 1;
  // Turns the ring by this part of one repetition (0.5 sets it between the last).
  float turn = 0;
  // The shape in the frame of one repetition: its axis is the positive x axis.
  std::function<Hit(Vec q, float r, float angle)> shape;
  // The fill by where in the shape a point lies.
  std::function<Colour(const Hit&)> fill;
  Colour outline;
  float outlineWidth = 0;
  float shadow = 0.5f;
};

struct Mandala {
  std::function<Colour(float r, float angle)> background;
  std::vector<Layer> layers;
  // A warm light added over everything, strongest at the centre.
  Colour glow;
  float glowRadius = 0.3f;
};

// A fill running from one colour at the shape's root to another at its tip,
// lit a little along its axis.
std::function<Colour(const Hit&)> Gradient(unsigned root, unsigned tip, float sheen = 0.35f) {
  const Colour a = Hex(root), b = Hex(tip);
  return [a, b, sheen](const Hit& hit) {
    const Colour base = Mix(a, b, Smooth(0, 1, hit.along));
    const float light = 1 + sheen * (1 - Clamp01(hit.across)) * (1 - Clamp01(hit.across));
    return Scale(base, light);
  };
}

std::function<Colour(const Hit&)> Solid(unsigned code) {
  const Colour c = Hex(code);
  return [c](const Hit&) { return c; };
}

Colour Shade(const Mandala& mandala, float u, float v, float pixel) {
  const float r = Length({u, v});
  const float angle = std::atan2(v, u);
  Colour colour = mandala.background(r, angle);
  for (const Layer& layer : mandala.layers) {
    const float sector = 2 * kPi / static_cast<float>(layer.fold);
    float a = std::fmod(angle + kPi * 4 - layer.turn * sector, sector);
    a = std::fabs(a - sector / 2);
    // Mirrored about the axis of its repetition; the axis points along +x.
    const float local = sector / 2 - a;
    const Vec q = {r * std::cos(local), r * std::sin(local)};
    const Hit hit = layer.shape(q, r, angle - layer.turn * sector);
    const float d = hit.distance;
    if (d > 0.03f + layer.outlineWidth) continue;
    if (layer.shadow > 0) {
      // A soft shadow under the shape, as if it lay a little above the rest.
      const float shade = layer.shadow * (1 - Smooth(-0.004f, 0.022f, d));
      colour = Scale(colour, 1 - shade * 0.7f);
    }
    const float inside = Clamp01(0.5f - d / pixel);
    if (inside > 0) colour = Mix(colour, layer.fill(hit), inside);
    if (layer.outlineWidth > 0) {
      const float stroke = Clamp01(0.5f - (std::fabs(d) - layer.outlineWidth / 2) / pixel);
      colour = Mix(colour, layer.outline, stroke);
    }
  }
  const float glow = std::exp(-r * r / (mandala.glowRadius * mandala.glowRadius));
  return Add(colour, Scale(mandala.glow, glow));
}

// A background darkening towards the corners, with faint rays and rings.
std::function<Colour(float, float)> Backdrop(unsigned centre, unsigned edge, int rays) {
  const Colour a = Hex(centre), b = Hex(edge);
  return [a, b, rays](float r, float angle) {
    const float rayLight = 0.5f + 0.5f * std::cos(angle * static_cast<float>(rays));
    const Colour base = Mix(a, b, Smooth(0.1f, 1.35f, r));
    return Scale(base, 0.92f + 0.25f * rayLight * Smooth(1.0f, 1.3f, r));
  };
}

using Shape = std::function<Hit(Vec, float, float)>;

Shape VesicaShape(float root, float tip, float width) {
  return [=](Vec q, float, float) { return Vesica(q, root, tip, width); };
}
Shape LotusShape(float root, float tip, float width, float fullness = 0.7f) {
  const Lotus lotus(root, tip, width, fullness);
  return [lotus](Vec q, float, float) { return lotus(q); };
}
Shape DiscShape(float at, float radius) {
  return [=](Vec q, float, float) { return Disc(q, {at, 0}, radius); };
}
Shape BandShape(float inner, float outer) {
  return [=](Vec, float r, float) { return Band(r, inner, outer); };
}
Shape StarShape(int points, float inner, float outer) {
  return [=](Vec, float r, float angle) { return Star(r, angle, points, inner, outer); };
}
// A disc about the mandala's centre.
Shape CentreShape(float radius) {
  return [=](Vec, float r, float) { return Hit{r - radius, r / radius, r / radius}; };
}

// The first picture: a warm sun lotus on deep indigo, in 24, 16 and 12 folds.
Mandala SunLotus() {
  const Colour gold = Hex(0xf2c14e);
  const Colour cream = Hex(0xfff1c1);
  Mandala m;
  m.background = Backdrop(0x24196b, 0x05041a, 48);
  m.glow = Scale(Hex(0xff9a3c), 0.10f);
  m.glowRadius = 0.35f;
  m.layers = {
      // The corners: a ring, a row of dots and a crown of small petals.
      {1, 0, BandShape(1.075f, 1.085f), Solid(0xc9973a), Colour{}, 0, 0.3f},
      {96, 0, DiscShape(1.13f, 0.008f), Solid(0xf2c14e), Colour{}, 0, 0.3f},
      {32, 0, VesicaShape(1.18f, 1.42f, 0.09f), Gradient(0x5a1a6e, 0xd1495b), gold, 0.003f},
      {32, 0.5f, LotusShape(1.20f, 1.34f, 0.05f), Gradient(0xff9f1c, 0xffe08a), Colour{}, 0, 0.2f},
      {48, 0.5f, VesicaShape(0.86f, 1.02f, 0.05f), Gradient(0x3b1a6e, 0x7a3fb0), gold, 0.003f},
      {24, 0, VesicaShape(0.76f, 1.0f, 0.12f), Gradient(0x8c0f2a, 0xff7b2e), gold, 0.0045f},
      {24, 0, VesicaShape(0.80f, 0.95f, 0.05f), Gradient(0xffb347, 0xffe29a, 0.5f), cream, 0.002f,
       0},
      {48, 0.5f, DiscShape(0.785f, 0.011f), Solid(0xffd56b), Hex(0x7a2a00), 0.002f},
      {1, 0, BandShape(0.705f, 0.745f), Gradient(0x0f7c74, 0x1fb5a6, 0.2f), gold, 0.004f},
      {72, 0, DiscShape(0.725f, 0.006f), Solid(0xfff1c1), Colour{}, 0, 0},
      {16, 0.5f, LotusShape(0.40f, 0.70f, 0.20f), Gradient(0x1d3fa3, 0x74c0fc), gold, 0.004f},
      {16, 0, LotusShape(0.38f, 0.69f, 0.19f), Gradient(0xa3114f, 0xff8fab), gold, 0.0045f},
      {16, 0, LotusShape(0.42f, 0.62f, 0.085f), Gradient(0xff9f1c, 0xffe08a, 0.5f), cream, 0.002f,
       0.2f},
      {16, 0, VesicaShape(0.46f, 0.58f, 0.012f), Solid(0x9b1d20), Colour{}, 0, 0},
      {12, 0, StarShape(12, 0.25f, 0.385f), Gradient(0xe76f51, 0xf4a261, 0.2f), Hex(0xfff3b0),
       0.004f},
      {12, 0.5f, VesicaShape(0.24f, 0.34f, 0.035f), Gradient(0xffd166, 0xfff3c4), Colour{}, 0, 0},
      {1, 0, BandShape(0.205f, 0.225f), Solid(0xf2c14e), Hex(0x6b2a00), 0.0025f},
      {1, 0, CentreShape(0.18f), Gradient(0xfff0b3, 0xe85d3a, 0.0f), gold, 0.004f},
      {8, 0, VesicaShape(0.035f, 0.165f, 0.06f), Gradient(0xb5121b, 0xff6f3c), Hex(0xffe29a),
       0.003f},
      {8, 0.5f, DiscShape(0.13f, 0.012f), Solid(0xfff3c4), Colour{}, 0, 0},
      {1, 0, CentreShape(0.03f), Gradient(0x2a1a70, 0x4b2fa8, 0.3f), gold, 0.004f},
  };
  return m;
}

// The second picture: a cool moon lotus on deep teal, in 36, 18 and 9 folds.
Mandala MoonLotus() {
  const Colour gold = Hex(0xe9c46a);
  const Colour pale = Hex(0xe0fbfc);
  Mandala m;
  m.background = Backdrop(0x0f3b52, 0x020a10, 36);
  m.glow = Scale(Hex(0x9be7ff), 0.07f);
  m.glowRadius = 0.4f;
  m.layers = {
      // The corners: a ring of arches and a crown of petals.
      {36, 0, DiscShape(1.11f, 0.055f), Gradient(0x0a2a3a, 0x12485e, 0.2f), gold, 0.003f, 0.3f},
      {36, 0, DiscShape(1.11f, 0.016f), Solid(0xe9c46a), Colour{}, 0, 0},
      {36, 0.5f, VesicaShape(1.15f, 1.42f, 0.08f), Gradient(0x127475, 0x8ee3d8), pale, 0.0025f},
      {36, 0.5f, VesicaShape(1.20f, 1.36f, 0.025f), Gradient(0xe0aaff, 0xfbefff), Colour{}, 0, 0},
      {36, 0, VesicaShape(0.83f, 1.02f, 0.065f), Gradient(0x127475, 0x8ee3d8), gold, 0.003f},
      {18, 0.5f, LotusShape(0.64f, 0.93f, 0.22f, 0.6f), Gradient(0x4a148c, 0xc77dff), Hex(0xf3d9ff),
       0.004f},
      {18, 0.5f, LotusShape(0.68f, 0.86f, 0.09f, 0.6f), Gradient(0xe0aaff, 0xfbefff, 0.4f), pale,
       0.0015f, 0.2f},
      {36, 0, DiscShape(0.655f, 0.028f), Gradient(0x0b2f3a, 0x145a6a, 0.2f), gold, 0.0035f},
      {36, 0, DiscShape(0.655f, 0.009f), Solid(0xffd166), Colour{}, 0, 0},
      {1, 0, BandShape(0.595f, 0.62f), Solid(0xe9c46a), Hex(0x5a3d00), 0.0025f},
      {9, 0, LotusShape(0.28f, 0.60f, 0.30f, 0.55f), Gradient(0x05668d, 0x06d6a0), Hex(0xffd6a5),
       0.0045f},
      {9, 0, LotusShape(0.32f, 0.55f, 0.14f, 0.55f), Gradient(0x073b4c, 0x118ab2, 0.5f),
       Hex(0xb8f2e6), 0.002f, 0.3f},
      {9, 0, VesicaShape(0.36f, 0.52f, 0.04f), Gradient(0xef476f, 0xffc2d1), Colour{}, 0, 0},
      {9, 0.5f, VesicaShape(0.30f, 0.52f, 0.07f), Gradient(0xb5179e, 0xf72585), Hex(0xffd6a5),
       0.003f},
      {9, 0, StarShape(9, 0.17f, 0.30f), Gradient(0xf4a261, 0xffd166, 0.2f), Hex(0xfff3b0), 0.004f},
      {1, 0, CentreShape(0.165f), Gradient(0xfefae0, 0x2a9d8f, 0.0f), gold, 0.004f},
      {9, 0, DiscShape(0.115f, 0.018f), Gradient(0xef476f, 0xb5179e), Hex(0xfff3b0), 0.002f},
      {18, 0.5f, VesicaShape(0.03f, 0.09f, 0.025f), Gradient(0x0b4f6c, 0x20bf55), Colour{}, 0, 0},
      {1, 0, CentreShape(0.028f), Gradient(0xffd166, 0xf4a261, 0.2f), Hex(0x5a3d00), 0.003f},
  };
  return m;
}

bool Write(const Mandala& mandala, const std::string& path) {
  velmora::jpeg::JpegSettings settings;
  settings.width = kSize;
  settings.height = kSize;
  settings.fullChroma = true;  // keeps the thin coloured outlines clean
  settings.quality = 92;
  settings.optimizeCoding = true;

  // The mandala's radius 1 reaches just short of the picture's edge.
  const float half = kSize / 2.f;
  const float unit = half * 0.98f;
  const float pixel = 1 / unit;
  const auto paint = [&](int y, unsigned char* row) {
    const float v = (half - (static_cast<float>(y) + 0.5f)) / unit;
    for (int x = 0; x < kSize; ++x) {
      const float u = (static_cast<float>(x) + 0.5f - half) / unit;
      const Colour c = Shade(mandala, u, v, pixel);
      unsigned char* rgb = row + 3 * static_cast<std::ptrdiff_t>(x);
      rgb[0] = ToSrgb(c.r);
      rgb[1] = ToSrgb(c.g);
      rgb[2] = ToSrgb(c.b);
    }
  };
  return velmora::jpeg::WriteBytes(path, velmora::jpeg::EncodeJpeg(settings, paint));
}

// The icon: the mandala out to its crown of petals, cut round with a soft edge and clear
// outside, each pixel the mean of a grid of samples so that the small sizes stay calm.
bool WriteIcon(const Mandala& mandala, int size, const std::string& path) {
  constexpr float kReach = 1.04f;  // the mandala's radius at the icon's edge
  const int grid = size < 128 ? 4 : 3;
  const float half = static_cast<float>(size) / 2;
  const float unit = half / kReach;
  const float sample = 1 / (unit * static_cast<float>(grid));
  QImage icon(size, size, QImage::Format_ARGB32);
  for (int y = 0; y < size; ++y) {
    auto* row = reinterpret_cast<QRgb*>(icon.scanLine(y));
    for (int x = 0; x < size; ++x) {
      Colour sum;
      float cover = 0;
      for (int j = 0; j < grid; ++j) {
        for (int i = 0; i < grid; ++i) {
          const float u = (static_cast<float>(x * grid + i) + 0.5f) * sample - kReach;
          const float v = kReach - (static_cast<float>(y * grid + j) + 0.5f) * sample;
          if (Length({u, v}) > kReach) continue;
          sum = Add(sum, Shade(mandala, u, v, sample * static_cast<float>(grid)));
          cover += 1;
        }
      }
      if (cover == 0) {
        row[x] = qRgba(0, 0, 0, 0);
        continue;
      }
      const Colour c = Scale(sum, 1 / cover);
      const float alpha = cover / static_cast<float>(grid * grid);
      row[x] =
          qRgba(ToSrgb(c.r), ToSrgb(c.g), ToSrgb(c.b), static_cast<int>(std::lround(alpha * 255)));
    }
  }
  if (icon.save(QString::fromStdString(path), "PNG")) return true;
  std::fprintf(stderr, "make_mandalas: cannot write %s\n", path.c_str());
  return false;
}

// The small icon's figure, in a square of 256 units with the centre at (128, 128): the ground,
// a ring, two rounds of petals and the heart, each a circle or a petal with a radial gradient
// from the centre.
struct FigurePart {
  bool petal;          // a petal pointed at both ends; else a circle
  int count;           // petals in the round
  float turn;          // the round's offset, in petals
  float inner, outer;  // a petal's root and tip, a circle's radius (outer), in units
  float width;         // a petal's width at its widest
  unsigned from, to;   // the gradient's colours (sRGB) at the centre and at 128 units
  unsigned outline;    // 0: none
  float outlineWidth;
};

const std::vector<FigurePart>& SmallFigure() {
  static const std::vector<FigurePart> parts = {
      {false, 1, 0, 0, 127, 0, 0x3a2a9a, 0x0b0830, 0xc9973a, 5},
      {true, 8, 0, 44, 124, 64, 0xffa040, 0xb0122a, 0xf2c14e, 5},
      {true, 8, 0.5f, 34, 94, 48, 0x8fd0ff, 0x2450c8, 0xf2c14e, 4},
      {false, 1, 0, 0, 40, 0, 0xfff4c0, 0xf08a30, 0xf2c14e, 5},
      {false, 1, 0, 0, 12, 0, 0x4b2fa8, 0x2a1a70, 0, 0},
  };
  return parts;
}

// A petal from `inner` to `outer` along the angle, as two quadratic curves.
QPainterPath PetalPath(float angle, float inner, float outer, float width) {
  const float c = std::cos(angle), s = std::sin(angle), middle = (inner + outer) / 2;
  const auto at = [&](float along, float across) {
    return QPointF(128 + along * c - across * s, 128 + along * s + across * c);
  };
  QPainterPath path(at(inner, 0));
  path.quadTo(at(middle, width), at(outer, 0));
  path.quadTo(at(middle, -width), at(inner, 0));
  path.closeSubpath();
  return path;
}

float PetalAngle(const FigurePart& part, int i) {
  return 2 * kPi * (static_cast<float>(i) + part.turn) / static_cast<float>(part.count) - kPi / 2;
}

QColor FromHex(unsigned code) {
  return QColor::fromRgb(static_cast<int>(code >> 16 & 0xff), static_cast<int>(code >> 8 & 0xff),
                         static_cast<int>(code & 0xff));
}

bool WriteSmallIcon(int size, const std::string& path) {
  QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  {
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 256.0, size / 256.0);
    for (const FigurePart& part : SmallFigure()) {
      QRadialGradient gradient(QPointF(128, 128), 128);
      gradient.setColorAt(0, FromHex(part.from));
      gradient.setColorAt(1, FromHex(part.to));
      // At the smallest sizes a petal's outline would take the petal's few pixels: only the
      // ring and the heart keep theirs, bolder, so that they survive as a pixel.
      const bool outlined = part.outline && (size > 24 || !part.petal);
      const float bold = size <= 24 ? 1.6f : 1.0f;
      QPen pen = outlined ? QPen(FromHex(part.outline), part.outlineWidth * bold) : Qt::NoPen;
      pen.setJoinStyle(Qt::RoundJoin);
      painter.setPen(pen);
      painter.setBrush(gradient);
      if (!part.petal) {
        const float r = part.outer - (outlined ? part.outlineWidth * bold / 2 : 0);
        painter.drawEllipse(QPointF(128, 128), r, r);
        continue;
      }
      for (int i = 0; i < part.count; ++i) {
        painter.drawPath(PetalPath(PetalAngle(part, i), part.inner, part.outer, part.width));
      }
    }
  }
  if (icon.convertToFormat(QImage::Format_ARGB32).save(QString::fromStdString(path), "PNG")) {
    return true;
  }
  std::fprintf(stderr, "make_mandalas: cannot write %s\n", path.c_str());
  return false;
}

bool WriteSvgIcon(const std::string& path) {
  // The drawing names its licence as every file of the project does.
  // REUSE-IgnoreStart
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- SPDX-FileCopyrightText: 2026 The Velmora developers -->\n"
      "<!-- SPDX-License-Identifier: GPL-3.0-or-later -->\n"
      "<!-- The Velmora icon, drawn by the project's tool make_mandalas. -->\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
      "viewBox=\"0 0 256 256\">\n<defs>\n";
  // REUSE-IgnoreEnd
  const auto number = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return std::string(text);
  };
  const auto colour = [](unsigned code) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", code);
    return std::string(text);
  };
  const std::vector<FigurePart>& parts = SmallFigure();
  for (std::size_t k = 0; k < parts.size(); ++k) {
    svg += "<radialGradient id=\"g" + std::to_string(k) +
           "\" gradientUnits=\"userSpaceOnUse\" cx=\"128\" cy=\"128\" r=\"128\">"
           "<stop offset=\"0\" stop-color=\"" +
           colour(parts[k].from) + "\"/><stop offset=\"1\" stop-color=\"" + colour(parts[k].to) +
           "\"/></radialGradient>\n";
  }
  svg += "</defs>\n";
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const FigurePart& part = parts[k];
    std::string style = "fill=\"url(#g" + std::to_string(k) + ")\"";
    if (part.outline) {
      style += " stroke=\"" + colour(part.outline) + "\" stroke-width=\"" +
               number(part.outlineWidth) + "\" stroke-linejoin=\"round\"";
    }
    if (!part.petal) {
      const float r = part.outer - (part.outline ? part.outlineWidth / 2 : 0);
      svg += "<circle cx=\"128\" cy=\"128\" r=\"" + number(r) + "\" " + style + "/>\n";
      continue;
    }
    for (int i = 0; i < part.count; ++i) {
      const QPainterPath petal = PetalPath(PetalAngle(part, i), part.inner, part.outer, part.width);
      // The path holds its start, then each curve as a control point and an end point.
      std::string d = "M" + number(petal.elementAt(0).x) + " " + number(petal.elementAt(0).y);
      for (int e = 1; e + 1 < petal.elementCount(); e += 2) {
        // Qt keeps a quadratic curve as a cubic one: its two control points and the end.
        if (petal.elementAt(e).type != QPainterPath::CurveToElement) break;
        d += "C" + number(petal.elementAt(e).x) + " " + number(petal.elementAt(e).y) + " " +
             number(petal.elementAt(e + 1).x) + " " + number(petal.elementAt(e + 1).y) + " " +
             number(petal.elementAt(e + 2).x) + " " + number(petal.elementAt(e + 2).y);
        ++e;
      }
      svg.append("<path d=\"").append(d).append("Z\" ").append(style).append("/>\n");
    }
  }
  svg += "</svg>\n";
  QFile file(QString::fromStdString(path));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
      file.write(svg.data(), static_cast<qint64>(svg.size())) == static_cast<qint64>(svg.size())) {
    return true;
  }
  std::fprintf(stderr, "make_mandalas: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--icon") {
    const int size = std::atoi(argv[2]);
    if (size >= 16 && size < 64) return WriteSmallIcon(size, argv[3]) ? 0 : 1;
    if (size >= 48 && size <= 1024) return WriteIcon(SunLotus(), size, argv[3]) ? 0 : 1;
  } else if (argc == 3 && std::string(argv[1]) == "--svg") {
    return WriteSvgIcon(argv[2]) ? 0 : 1;
  } else if (argc == 3) {
    return Write(SunLotus(), argv[1]) && Write(MoonLotus(), argv[2]) ? 0 : 1;
  }
  std::fprintf(stderr,
               "usage: %s <first.jpg> <second.jpg>\n       %s --icon <size> <icon.png>\n"
               "       %s --svg <icon.svg>\n",
               argv[0], argv[0], argv[0]);
  return 2;
}
