// A fresh temporary directory that is also the current directory of the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "tests/support/run_program.h"

class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    base_ = dos::currentDirectory();  // "C:\...\" of the temporary directory
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  // Writes a host file (directories made as needed); its bytes default to its name.
  void hostFile(const std::string& relative) { dir_.write(relative, relative); }
  void hostFile(const std::string& relative, const std::string& bytes) {
    dir_.write(relative, bytes);
  }
  void hostDirectory(const std::string& relative) {
    std::filesystem::create_directories(dir_.path() / relative);
  }
  bool hostExists(const std::string& relative) const { return dir_.exists(relative); }
  std::string hostRead(const std::string& relative) const { return dir_.read(relative); }

  // The whole content of a file opened through the layer; "#<status>" when it
  // cannot be opened.
  static std::string readThroughLayer(const std::string& dosName) {
    dos::Handle handle = dos::kNoHandle;
    if (const int status = dos::openFile(dosName, dos::Access::read, handle); status != 0) {
      return "#" + std::to_string(status);
    }
    std::string content(1 << 16, '\0');
    std::size_t done = 0;
    dos::readFile(handle, content.data(), content.size(), done);
    dos::closeFile(handle);
    content.resize(done);
    return content;
  }

  testing_support::TempDir dir_;
  std::filesystem::path previous_;
  std::string base_;
};
