#pragma once
// Card images for tests, made by the real tools: mkfs.fat for the file
// system, sfdisk for an MBR partition table.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/process.h"
#include "platform/services.h"

namespace testing_support {

struct CardImageOptions {
  std::uint32_t sizeMiB = 64;
  std::uint32_t partitionStart = 0;  // card sector of the volume; 0 = no partition table
  int fatBits = 32;                  // 12, 16 or 32
  int sectorsPerCluster = 1;
  int numFats = 2;
  std::string label;                 // empty = no label
};

// Makes a sparse card image; fails the current test (and returns false) when
// a tool fails.
bool MakeCardImage(const std::string& path, const CardImageOptions& options);

// Runs a program and returns its result (see platform::RunProcess).
platform::ProcessResult Run(const std::vector<std::string>& argv, const std::string& input = {});

// "img@@offset" for mtools' -i option.
std::string MtoolsImage(const std::string& path, std::uint32_t partitionStart);

// A card image attached as drive Z: through the platform's real drive table,
// volumes and files, with the services a command runs on.
struct AttachedCard {
  // Makes the image and attaches it; fails the current test when it cannot.
  void Attach(const std::string& path, const CardImageOptions& options, platform::UiServices& ui);

  std::string image;
  std::uint32_t start = 0;
  std::unique_ptr<platform::DriveTable> drives;
  std::unique_ptr<platform::VolumeProvider> volumes;
  std::unique_ptr<platform::Files> files;
  std::unique_ptr<platform::Services> services;
};

}  // namespace testing_support
