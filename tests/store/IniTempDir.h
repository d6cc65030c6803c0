// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scratch folder for the INI file tests, removed with everything in it at the end of a test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace velmora::store::test {

// One fresh folder under the test temporary folder, holding the file under test.
class IniTempDir {
 public:
  explicit IniTempDir(const std::string& parent = testing::TempDir()) {
    std::string pattern = parent + "/velmora-ini-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    dir_ = pattern;
  }
  IniTempDir(const IniTempDir&) = delete;
  IniTempDir& operator=(const IniTempDir&) = delete;
  ~IniTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Path(const std::string& name = "Config.ini") const { return dir_ + "/" + name; }

  void Put(const std::string& bytes, const std::string& name = "Config.ini") const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  // The bytes of a regular file; empty for anything else, which might block an open.
  std::string Get(const std::string& name = "Config.ini") const {
    if (!std::filesystem::is_regular_file(Path(name))) return {};
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::string dir_;
};

}  // namespace velmora::store::test
