/*
 * Builds, below a root folder, files laid out as sysfs, procfs and the udev database lay them out,
 * so drive discovery can be tested without real devices. Each device gets a folder below
 * sys/devices with dev, size and uevent files and a sys/class/block link; disks also get a
 * sys/block link and a removable file, and partitions sit inside their disk's folder. deviceDirs_
 * maps each name to its folder, so AddPartition, SetScsiType and Remove need that name added
 * first. Mount and swap lines pile up in strings that are rewritten whole on every call.
 */
#include "tests/platform/sys_fixture.h"

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace testing_support {

namespace fs = std::filesystem;

std::string SysFixture::DeviceDir(const std::string& name) const {
  // at() throws std::out_of_range for a name that was never added.
  return root_ + "/sys/devices/" + deviceDirs_.at(name);
}

void SysFixture::WriteDevice(const std::string& dir, const std::string& name, unsigned major,
                             unsigned minor, std::uint64_t sectors) {
  const std::string full = root_ + "/sys/devices/" + dir;
  // create_directories makes every missing parent, so bus paths of any depth work; holders is left
  // empty.
  fs::create_directories(full + "/holders");
  WriteText(full + "/dev", std::to_string(major) + ":" + std::to_string(minor) + "\n");
  WriteText(full + "/size", std::to_string(sectors) + "\n");
  // uevent repeats major and minor and adds DEVNAME, so readers of either file see the same
  // device; every device, partitions included, is written with DEVTYPE=disk.
  WriteText(full + "/uevent", "MAJOR=" + std::to_string(major) + "\nMINOR=" +
                                  std::to_string(minor) + "\nDEVNAME=" + name + "\nDEVTYPE=disk\n");
  deviceDirs_[name] = dir;
  fs::create_directories(root_ + "/sys/class/block");
  // The relative target climbs from sys/class/block back to sys, so the link resolves inside the
  // fixture root rather than the real /sys. create_symlink throws if the name exists, so each name
  // can be added once.
  fs::create_symlink("../../devices/" + dir, root_ + "/sys/class/block/" + name);
}

void SysFixture::AddDisk(const std::string& name, const std::string& bus, unsigned major,
                         unsigned minor, std::uint64_t sectors, bool removable) {
  const std::string dir = bus + "/" + name;
  WriteDevice(dir, name, major, minor, sectors);
  WriteText(DeviceDir(name) + "/removable", removable ? "1\n" : "0\n");
  fs::create_directories(root_ + "/sys/block");
  // sys/block is one level shallower than sys/class/block, hence one "../" fewer in the target.
  fs::create_symlink("../devices/" + dir, root_ + "/sys/block/" + name);
}

void SysFixture::AddPartition(const std::string& disk, const std::string& name, unsigned major,
                              unsigned minor, std::uint64_t sectors) {
  // The partition's folder is nested in its disk's, e.g. "<bus>/sdb/sdb1" for partition sdb1 of
  // disk sdb.
  WriteDevice(deviceDirs_.at(disk) + "/" + name, name, major, minor, sectors);
  WriteText(DeviceDir(name) + "/partition", "1\n");
}

void SysFixture::AddLoop(const std::string& name, unsigned minor, const std::string& backingFile,
                         std::uint64_t sectors) {
  // Loop devices use major 7 and are not removable; one without a backing file gets size 0
  // whatever sectors says.
  AddDisk(name, "virtual/block", 7, minor, backingFile.empty() ? 0 : sectors, false);
  if (!backingFile.empty()) {
    fs::create_directories(DeviceDir(name) + "/loop");
    WriteText(DeviceDir(name) + "/loop/backing_file", backingFile + "\n");
  }
}

void SysFixture::SetScsiType(const std::string& disk, int type) {
  fs::create_directories(DeviceDir(disk) + "/device");
  WriteText(DeviceDir(disk) + "/device/type", std::to_string(type) + "\n");
}

void SysFixture::Remove(const std::string& name) {
  // remove_all also removes any partition folders nested inside; deviceDirs_ keeps the name, so
  // DeviceDir still resolves it afterwards.
  fs::remove_all(DeviceDir(name));
  fs::remove(root_ + "/sys/block/" + name);
  fs::remove(root_ + "/sys/class/block/" + name);
}

void SysFixture::AddMount(unsigned major, unsigned minor, const std::string& mountPoint,
                          const std::string& fsType, const std::string& source) {
  // Ids start at 100 and grow by one per call, the same number serving as the shared: peer group;
  // e.g. the first call writes "100 1 8:1 / <point> rw,nosuid,nodev,relatime shared:100 - <fsType>
  // <source> rw".
  const int id = nextMountId_++;
  mountInfo_ += std::to_string(id) + " 1 " + std::to_string(major) + ":" + std::to_string(minor) +
                " / " + mountPoint + " rw,nosuid,nodev,relatime shared:" + std::to_string(id) +
                " - " + fsType + " " + source + " rw\n";
  WriteMountInfo();
}

void SysFixture::WriteMountInfo() {
  fs::create_directories(root_ + "/proc/self");
  WriteText(root_ + "/proc/self/mountinfo", mountInfo_);
}

void SysFixture::AddSwap(const std::string& devicePath) {
  // swaps_ starts with the header line of /proc/swaps, so the first device lands on the second
  // line.
  swaps_ += devicePath + "\tpartition\t1048572\t0\t-2\n";
  fs::create_directories(root_ + "/proc");
  WriteText(root_ + "/proc/swaps", swaps_);
}

void SysFixture::SetUdev(unsigned major, unsigned minor,
                         const std::map<std::string, std::string>& properties) {
  // Each record starts with the same I: line, then one E:key=value line per property in the map's
  // key order; the file is named b<major>:<minor>.
  std::string text = "I:1234\n";
  for (const auto& [key, value] : properties) text += "E:" + key + "=" + value + "\n";
  fs::create_directories(root_ + "/run/udev/data");
  WriteText(root_ + "/run/udev/data/b" + std::to_string(major) + ":" + std::to_string(minor), text);
}

void SysFixture::RemoveUdev(unsigned major, unsigned minor) {
  fs::remove(root_ + "/run/udev/data/b" + std::to_string(major) + ":" + std::to_string(minor));
}

}  // namespace testing_support
