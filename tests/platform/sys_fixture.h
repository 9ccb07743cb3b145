#pragma once
// A fixture tree that looks like the parts of sysfs, procfs and the udev
// database that drive discovery reads, built under a test's TempDir.

#include <cstdint>
#include <map>
#include <string>

namespace testing_support {

class SysFixture {
 public:
  explicit SysFixture(std::string root) : root_(std::move(root)) {}

  const std::string& root() const { return root_; }

  // A disk below /sys/devices/<bus> (such as "pci0000:00/usb2/2-1/host6/block"
  // for a USB reader); sectors of 512 bytes.
  void AddDisk(const std::string& name, const std::string& bus, unsigned major, unsigned minor,
               std::uint64_t sectors, bool removable);
  void AddPartition(const std::string& disk, const std::string& name, unsigned major,
                    unsigned minor, std::uint64_t sectors);
  // An attached loop device (backingFile empty: a loop device not in use).
  void AddLoop(const std::string& name, unsigned minor, const std::string& backingFile,
               std::uint64_t sectors);
  // A SCSI device type file (5 = CD-ROM) for a disk.
  void SetScsiType(const std::string& disk, int type);
  // Takes a device out of sysfs, as unplugging does.
  void Remove(const std::string& name);

  // A line of /proc/self/mountinfo; mountPoint as mountinfo writes it
  // (spaces as \040).
  void AddMount(unsigned major, unsigned minor, const std::string& mountPoint,
                const std::string& fsType, const std::string& source);
  void AddSwap(const std::string& devicePath);
  void SetUdev(unsigned major, unsigned minor,
               const std::map<std::string, std::string>& properties);
  void RemoveUdev(unsigned major, unsigned minor);

  // <root>/dev/<name>: where discovery expects the device node.
  std::string DevNode(const std::string& name) const { return root_ + "/dev/" + name; }

 private:
  std::string DeviceDir(const std::string& name) const;
  void WriteDevice(const std::string& dir, const std::string& name, unsigned major, unsigned minor,
                   std::uint64_t sectors);
  void WriteMountInfo();

  std::string root_;
  std::map<std::string, std::string> deviceDirs_;  // name -> folder below sys/devices
  std::string mountInfo_;
  std::string swaps_ = "Filename\tType\tSize\tUsed\tPriority\n";
  int nextMountId_ = 100;
};

}  // namespace testing_support
