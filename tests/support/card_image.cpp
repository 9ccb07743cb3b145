/*
 * Builds FAT card images for tests with the real tools and attaches them as a drive for command
 * tests. MakeCardImage creates a sparse file of the chosen size and, when a partition start is
 * given, writes an MBR table with sfdisk. It then runs mkfs.fat, either on the whole file or only
 * on the region from the partition start. Any tool failure fails the running test and returns
 * false. AttachedCard then builds the platform's drive table, volume provider and files layer from
 * the image and bundles them into Services.
 */
#include "tests/support/card_image.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/drives.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/volume.h"

namespace testing_support {

platform::ProcessResult Run(const std::vector<std::string>& argv, const std::string& input) {
  return platform::RunProcess(argv, input);
}

std::string MtoolsImage(const std::string& path, std::uint32_t partitionStart) {
  if (partitionStart == 0) return path;
  // mtools takes a byte offset after "@@": a partition start of 2048 gives path@@1048576.
  return path + "@@" + std::to_string(std::uint64_t{partitionStart} * 512);
}

bool MakeCardImage(const std::string& path, const CardImageOptions& o) {
  const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  // ftruncate extends the file without writing data, so the image stays sparse.
  if (fd < 0 || ftruncate(fd, off_t{o.sizeMiB} * 1024 * 1024) != 0) {
    ADD_FAILURE() << "cannot create " << path;
    if (fd >= 0) close(fd);
    return false;
  }
  close(fd);
  // 2048 sectors of 512 bytes make one MiB.
  const std::uint64_t totalSectors = std::uint64_t{o.sizeMiB} * 2048;
  const std::uint64_t volumeSectors = totalSectors - o.partitionStart;
  if (o.partitionStart != 0) {
    // FAT32 (LBA), FAT16 (LBA), FAT12.
    const std::string type = o.fatBits == 32 ? "c" : o.fatBits == 16 ? "e" : "1";
    const auto r = Run({"sfdisk", "--quiet", "--no-reread", "--no-tell-kernel", path},
                       "label: dos\n" + std::to_string(o.partitionStart) + ",,"  + type + "\n");
    if (r.exitCode != 0) {
      ADD_FAILURE() << "sfdisk failed: " << r.err;
      return false;
    }
  }
  std::vector<std::string> argv = {"mkfs.fat", "-F", std::to_string(o.fatBits),
                                   "-s", std::to_string(o.sectorsPerCluster),
                                   "-f", std::to_string(o.numFats)};
  if (!o.label.empty()) {
    argv.push_back("-n");
    argv.push_back(o.label);
  }
  if (o.partitionStart != 0) {
    argv.push_back("--offset");
    argv.push_back(std::to_string(o.partitionStart));
    argv.push_back("-h");
    argv.push_back(std::to_string(o.partitionStart));
  }
  argv.push_back(path);
  // mkfs.fat takes the block count in KiB, two sectors each. For 64 MiB with start 2048, 129024
  // sectors remain and are passed as 64512.
  if (o.partitionStart != 0) argv.push_back(std::to_string(volumeSectors / 2));  // in KiB
  const auto r = Run(argv);
  if (r.exitCode != 0) {
    ADD_FAILURE() << "mkfs.fat failed: " << r.err << r.out;
    return false;
  }
  return true;
}

void AttachedCard::Attach(const std::string& path, const CardImageOptions& options,
                          platform::UiServices& ui) {
  image = path;
  start = options.partitionStart;
  ASSERT_TRUE(MakeCardImage(image, options));
  std::string error;
  drives = platform::MakeSystemDriveTable({image}, error);
  ASSERT_EQ(error, "");
  volumes = platform::MakeSystemVolumeProvider(*drives);
  files = platform::MakeSystemFiles(*drives);
  // services keeps references to drives, volumes and files. It is declared after them, so it is
  // destroyed first.
  services = std::make_unique<platform::Services>(platform::Services{ui, *drives, *volumes, *files});
}

}  // namespace testing_support
