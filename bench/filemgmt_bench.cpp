// filemgmt_bench: the measuring side of bench/filemgmt.sh.
//   filemgmt_bench make DIR COUNT BYTES   writes COUNT recorder files of BYTES bytes
//   filemgmt_bench bare DIR               opens every file, reads 288 bytes, closes it
//   filemgmt_bench scan DIR               the folder scan alone (as files list does)
//   filemgmt_bench list DIR               the File management dialog: the scan, the
//                                         list filled and shown with its rows painted
// bare, scan and list print the seconds their work took.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_dialog.h"
#include "filemgmt/file_handling_dialog.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/system.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutText(std::vector<std::uint8_t>& b, std::size_t at, const std::string& text) {
  std::memcpy(b.data() + at, text.data(), text.size());
}

// A recording as the recorder writes it: WAVE header, a 244-byte block, samples.
std::vector<std::uint8_t> Recording(std::size_t bytes, int n) {
  constexpr std::size_t kHeader = 44, kBlock = 244;
  std::vector<std::uint8_t> b(std::max(bytes, kHeader + kBlock), 0);
  PutText(b, 0, "RIFF");
  Put32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
  PutText(b, 8, "WAVEfmt ");
  Put32(b, 16, 16);
  PutText(b, 36, "data");
  Put32(b, 40, static_cast<std::uint32_t>(b.size() - kHeader));
  Put32(b, kHeader, kBlock);
  char text[32];
  std::snprintf(text, sizeof text, "R%06d.WAV", n % 1000000);
  PutText(b, kHeader + 164, text);
  std::snprintf(text, sizeof text, "10%02d%02d%06d", 1 + n % 12, 1 + n % 28, n % 240000);
  PutText(b, kHeader + 180, text);
  PutText(b, kHeader + 196, "UM2400   V1.05");
  PutText(b, kHeader + 132, "4807.038 N");
  PutText(b, kHeader + 100, "01131.000 E");
  for (std::size_t i = kHeader + kBlock; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7);
  return b;
}

int Make(const std::string& dir, int count, std::size_t bytes) {
  for (int n = 0; n < count; ++n) {
    const std::vector<std::uint8_t> b = Recording(bytes, n);
    char name[32];
    std::snprintf(name, sizeof name, "/REC%06d.WAV", (n * 7919) % count);  // not in order
    std::FILE* f = std::fopen((dir + name).c_str(), "wb");
    if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size() || std::fclose(f) != 0) {
      std::perror(name);
      return 1;
    }
  }
  return 0;
}

int Bare(const std::string& dir) {
  const auto start = Clock::now();
  DIR* d = opendir(dir.c_str());
  if (!d) return 1;
  char buffer[288];
  std::size_t files = 0;
  while (const dirent* e = readdir(d)) {
    if (e->d_type == DT_DIR) continue;
    const int fd = openat(dirfd(d), e->d_name, O_RDONLY);
    if (fd < 0) continue;
    if (read(fd, buffer, sizeof buffer) > 0) ++files;
    close(fd);
  }
  closedir(d);
  std::printf("%.6f\n", Seconds(start));
  std::fprintf(stderr, "bare: %zu files\n", files);
  return 0;
}

// The scan alone, as the command line lists a folder.
int Scan(const std::string& dir) {
  const auto start = Clock::now();
  const auto rows = filemgmt::ScanFolder(filemgmt::FolderToList(dir));
  std::printf("%.6f\n", Seconds(start));
  std::fprintf(stderr, "scan: %zu rows\n", rows.size());
  return 0;
}

int List(int argc, char** argv, const std::string& dir) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  std::string error;
  auto drives = platform::MakeSystemDriveTable({}, error);
  auto volumes = platform::MakeSystemVolumeProvider(*drives);
  auto files = platform::MakeSystemFiles(*drives);
  platform::QtUiServices ui;
  platform::Services services{ui, *drives, *volumes, *files};

  // The File management button is pressed in a running program: its main
  // window is up, with its fonts and style loaded.
  app::CUM2400Dlg main(services);
  main.BeginModal();
  main.show();
  QApplication::processEvents();

  const auto start = Clock::now();
  filemgmt::CFileHandlingList dialog(services, dir, &main);
  const double made = Seconds(start);
  dialog.BeginModal();  // the scan and the list filled
  const double filled = Seconds(start);
  dialog.show();
  QApplication::processEvents();  // laid out and painted: the rows are shown
  std::printf("%.6f\n", Seconds(start));
  std::fprintf(stderr, "list: %zu rows; dialog made %.3f s, filled %.3f s, shown %.3f s\n",
               dialog.Rows().size(), made, filled, Seconds(start));
  dialog.hide();
  main.hide();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string usage = "usage: filemgmt_bench make DIR COUNT BYTES | bare DIR | scan DIR | list DIR\n";
  if (argc < 3) {
    std::fputs(usage.c_str(), stderr);
    return 2;
  }
  const std::string command = argv[1], dir = argv[2];
  if (command == "make" && argc == 5) return Make(dir, std::atoi(argv[3]), std::strtoul(argv[4], nullptr, 10));
  if (command == "bare") return Bare(dir);
  if (command == "scan") return Scan(dir);
  if (command == "list") return List(argc, argv, dir);
  std::fputs(usage.c_str(), stderr);
  return 2;
}
