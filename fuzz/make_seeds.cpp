// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the fuzz targets' seed corpora: a few texts, settings files and tiny JPEG pictures.
//
// Usage: fuzz_make_seeds <corpus folder>. The seeds are small on purpose: libFuzzer mutates
// them, and each covers one form the loaders must take in their stride.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "jpeg/JpegEncoder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

void Save(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// A text store input: the control byte, the two parameter bytes, then the file.
std::string TextSeed(unsigned char control, unsigned param, const std::string& file) {
  std::string seed;
  seed += static_cast<char>(control);
  seed += static_cast<char>(param & 0xFF);
  seed += static_cast<char>(param >> 8);
  return seed + file;
}

void TextSeeds(const fs::path& dir) {
  Save(dir / "mixed_breaks", TextSeed(0, 0, "Line one\r\nline two\nline three\rfour\r\r\n\nend"));
  Save(dir / "zero_byte", TextSeed(1, 10, "Abc\r\ndef\nghi\0after the zero\r\n"s));
  // Windows-1251 letters, which are bytes above 0x7F, and a CR as the last byte.
  Save(dir / "cyrillic_cr", TextSeed(2, 5, "\xcf\xf0\xe8\xe2\xe5\xf2\n\xec\xe8\xf0\r"));
  Save(dir / "only_breaks", TextSeed(3, 0, "\n\n\r\r\n\r"));
  Save(dir / "chunk_boundary", TextSeed(4, 3, "\r\nX\rY\nZ\r"));
  // The same straddling file over a store that holds its text cut short, or changed, right at
  // the boundary.
  Save(dir / "chunk_boundary_cut", TextSeed(5, 3 | 131 << 8, "\r\nX\rY\nZ\r"));
  Save(dir / "chunk_boundary_changed", TextSeed(6, 3 | 132 << 8, "\r\nX\r\nY\nZ\r"));
  Save(dir / "small_capacity", TextSeed(8, 16, "0123456789\r\n0123456789\r\n"));
  Save(dir / "long_line", TextSeed(1, 4000, std::string(4100, 'x') + "\ny"));
  // Unicode texts: UTF-8 with and without its mark, ill formed behind a mark, a long UTF-8
  // line that the cut meets inside a sequence, and UTF-16 in both orders, with a surrogate
  // pair, lone surrogates and an odd byte count.
  Save(dir / "utf8_cyrillic",
       TextSeed(2, 3,
                "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\n"
                "\xd0\xbc\xd0\xb8\xd1\x80 \xe2\x80\x94 \xf0\x9f\x98\x80\r\n"));
  Save(dir / "utf8_mark", TextSeed(1, 4, "\xEF\xBB\xBF\xd0\x96\r\n\xd0\xb6"));
  Save(dir / "utf8_mark_ill_formed", TextSeed(3, 0,
                                              "\xEF\xBB\xBF"
                                              "a\xe2\x80z\xff\xc0\xaf\xed\xa0\x80"));
  Save(dir / "utf8_long_line",
       TextSeed(2, 4096, "\xd0\xb6" + std::string(4093, 'a') + "\xe2\x80\x94\xd0\x96x\ny"));
  Save(dir / "utf8_turns_eight_bit", TextSeed(0, 0, "\xd0\x96\xd0\xb6\r\n\xcf\xf0\xe8"));
  Save(dir / "utf16_little_endian", TextSeed(0x10, 0x04 | 0x04 << 8, "\x1f\x40\x38\x32\r\n"));
  Save(dir / "utf16_big_endian_surrogates", TextSeed(0x21, 0xD8 | 0xDE << 8, "ab\ncd\re"));
  Save(dir / "utf16_raw_odd", TextSeed(3, 0,
                                       "\xFF\xFE"
                                       "a\0\0\xd8z\0\0\xdc\x41"s));
  Save(dir / "utf16_zero_unit", TextSeed(1, 2, "\xFE\xFF\0a\0\0\0b"s));
  Save(dir / "cp1251_all_bytes", TextSeed(3, 0, [] {
         std::string all;
         for (int b = 255; b > 0; --b) all += static_cast<char>(b);
         return all;
       }()));
}

// An INI input: the file, then the selector byte (section in bits 0-2, key in bits 3-5, value to
// write in bits 6-7).
std::string IniSeed(const std::string& file, unsigned section, unsigned key, unsigned value) {
  return file + static_cast<char>(section | key << 3 | value << 6);
}

void IniSeeds(const fs::path& dir) {
  const std::string config =
      "[options]\r\nfonecolor=-16777201\r\nDelay=10\r\nmanShowing=1\r\n"
      "[font]\r\ncolor=0\r\nheight=-27\r\nname=Times New Roman\r\nsize=20\r\n";
  Save(dir / "config", IniSeed(config, 0, 0, 1));
  Save(dir / "config_font_name", IniSeed(config, 1, 3, 2));
  Save(dir / "comments_quotes",
       IniSeed("; settings\n[Options]\n  Delay = 0x1F  \n delay=5\n[font]\rname=' Arial '\r"
               "size=$14\r[options]\nmanShowing=false",
               0, 0, 3));
  Save(dir / "no_final_break", IniSeed("[font]\r\nname=", 1, 3, 3));
  Save(dir / "keys_outside", IniSeed("Delay=3\r\n[options]\r\nDelay\r\nfonecolor=x7FFFFFFF\r\n"
                                     "; closing comment\r\n\r\n[font]\r\n",
                                     6, 7, 3));
  Save(dir / "integers",
       IniSeed("[a]\nb=-$FFFFFFFF\nc=-2147483648\nd=2147483648\ne=0X0\n", 6, 7, 3));
  Save(dir / "long_value", IniSeed("[a]\nk=" + std::string(2100, 'v') + "\n", 6, 6, 0));
}

using Paint = std::function<void(int x, int y, unsigned char* pixel)>;

// A `width` × `height` picture compressed with `settings`, whose size and quality are set here.
std::string Jpeg(int width, int height, velmora::jpeg::JpegSettings settings, const Paint& paint) {
  settings.width = width;
  settings.height = height;
  // A low quality keeps the tables and the data, and so the seeds, small.
  settings.quality = 40;
  const int components = settings.components;
  const std::vector<unsigned char> bytes =
      velmora::jpeg::EncodeJpeg(settings, [&](int y, unsigned char* row) {
        for (int x = 0; x < width; ++x)
          paint(x, y, row + static_cast<std::ptrdiff_t>(x) * components);
      });
  return std::string(bytes.begin(), bytes.end());
}

// The same file with its frame header claiming another size; the data stays that of the small
// picture, so a decode meets the end of the data early and fills in the rest.
std::string WithClaimedSize(const std::string& jpeg, unsigned width, unsigned height) {
  const std::optional<std::vector<unsigned char>> claimed = velmora::jpeg::WithClaimedSize(
      std::vector<unsigned char>(jpeg.begin(), jpeg.end()), width, height);
  if (!claimed) {
    std::fprintf(stderr, "no frame header\n");
    std::exit(1);
  }
  return std::string(claimed->begin(), claimed->end());
}

void JpegSeeds(const fs::path& dir) {
  const Paint colours = [](int x, int y, unsigned char* p) {
    p[0] = static_cast<unsigned char>(x * 16);
    p[1] = static_cast<unsigned char>(y * 16);
    p[2] = static_cast<unsigned char>((x + y) * 8);
  };
  const Paint grey = [](int x, int y, unsigned char* p) {
    p[0] = static_cast<unsigned char>(x * y);
  };
  const Paint inks = [](int x, int y, unsigned char* p) {
    p[0] = static_cast<unsigned char>(x * 32);
    p[1] = static_cast<unsigned char>(y * 32);
    p[2] = 0;
    p[3] = 64;
  };
  const std::string baseline = Jpeg(16, 16, {}, colours);
  Save(dir / "baseline.jpg", baseline);
  Save(dir / "grey.jpg", Jpeg(8, 8, {.input = JCS_GRAYSCALE, .components = 1}, grey));
  const std::string progressive = Jpeg(16, 8, {.progressive = true}, colours);
  Save(dir / "progressive.jpg", progressive);
  // A 100 MP progressive picture needs a whole-image buffer beyond the decoder's memory bound
  // the target sets, and must fail instead; beyond the pixel bound, the header is refused.
  // A baseline picture at the bound is left to the fuzzer: decoded, even at a small scale, it
  // takes a second a run, which would starve the search of runs from the start.
  Save(dir / "claims_bound_progressive.jpg", WithClaimedSize(progressive, 10000, 10000));
  Save(dir / "claims_too_many.jpg", WithClaimedSize(baseline, 65500, 65500));
  Save(dir / "cmyk.jpg", Jpeg(8, 8, {.input = JCS_CMYK, .components = 4}, inks));
  Save(dir / "arithmetic.jpg", Jpeg(8, 16, {.arithmetic = true}, colours));
  Save(dir / "restarts.jpg", Jpeg(16, 32, {.restartRows = 1}, colours));
  // Tagged as a phone writes a portrait (EXIF orientation 6, little-endian), and with the start
  // of an ICC profile in an APP2 segment.
  const std::string exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0",
                         32);
  const auto segment = [](char marker, const std::string& payload) {
    const std::size_t length = payload.size() + 2;
    return std::string{'\xFF', marker, static_cast<char>(length >> 8),
                       static_cast<char>(length & 0xFF)} +
           payload;
  };
  Save(dir / "exif_orientation.jpg",
       baseline.substr(0, 2) + segment('\xE1', exif) + baseline.substr(2));
  const std::string icc = std::string("ICC_PROFILE\0\x01\x01", 14) + std::string(128, '\0');
  Save(dir / "icc_profile.jpg", baseline.substr(0, 2) + segment('\xE2', icc) + baseline.substr(2));
  // Cut inside the entropy data: it must decode, the missing part filled in.
  Save(dir / "truncated.jpg", baseline.substr(0, baseline.size() - 40));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  TextSeeds(root / "fuzz_text_store");
  IniSeeds(root / "fuzz_ini");
  JpegSeeds(root / "fuzz_jpeg");
  return 0;
}
