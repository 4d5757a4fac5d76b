// What every system's facts must do with a folder: give each of its names,
// "." and ".." among them, however many there are, and fail for a folder
// that is not there.
#pragma once

#include "console/posix/system_facts.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>

namespace tvx::test {

inline void expectEveryNameOfAFolderListed() {
  // More names than one read of the folder gives, of every length.
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("tvx-listing-" + std::to_string(::getpid()));
  std::filesystem::create_directory(folder);
  std::set<std::string> made = {".", ".."};
  for (std::size_t i = 0; i < 1000; ++i) {
    std::string name = std::string(1 + i % 200, 'n') + std::to_string(i);
    std::ofstream(folder / name).put('x');
    made.insert(name);
  }
  std::multiset<std::string> listed;
  EXPECT_TRUE(system_facts::listFolder(
      folder.c_str(),
      [](void *context, std::string_view name) {
        static_cast<std::multiset<std::string> *>(context)->emplace(name);
      },
      &listed));
  std::filesystem::remove_all(folder);
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), made);
  EXPECT_EQ(listed.size(), made.size()); // each once
  EXPECT_FALSE(system_facts::listFolder(
      folder.c_str(), [](void *, std::string_view) {}, nullptr));
}

} // namespace tvx::test
