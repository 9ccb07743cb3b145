// What a recording or a path can do to the info and clean commands: name the
// recording itself as the report, be a folder or a FIFO, or carry control
// characters in its texts. Through the real um2400-cli and the flows.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "datafile/file_info.h"
#include "platform/text.h"
#include "tests/datafile/recorder_file_fixture.h"
#include "tests/support/cli_runner.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

using datafile_testing::WriteRecorderFile;
using testing_support::ReadBytes;
using testing_support::RunCli;
using testing_support::TempDir;

// The CLI, stopped after a while: a command that hangs fails instead.
platform::ProcessResult RunCliWithin(std::vector<std::string> args) {
  const char* cli = std::getenv("UM2400_CLI");
  args.insert(args.begin(), {"timeout", "20", cli ? cli : UM2400_CLI_PATH});
  return platform::RunProcess(args);
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(UntrustedFile, TheReportNeverReplacesItsRecording) {
  TempDir dir;
  const std::string rec = dir.File("rec.wav");
  WriteRecorderFile(rec, {});
  const auto original = ReadBytes(rec);
  std::filesystem::create_hard_link(rec, dir.File("hard.wav"));
  std::filesystem::create_symlink(rec, dir.File("link.wav"));

  for (const std::string& report :
       {rec, dir.path() + "/./rec.wav", dir.File("hard.wav"), dir.File("link.wav")}) {
    SCOPED_TRACE(report);
    const auto r = RunCli({"--yes", "info", rec, "--report", report});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Unable to create file '" + report +
                         "'!\nThe report cannot replace its data file '" + rec + "'."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadBytes(rec), original);
  }

  // The dialog's Save takes the same way.
  testing_support::ScriptedUi ui;
  ui.QueueFile(dir.File("link.wav"));
  datafile::FileInfoFields fields;
  EXPECT_EQ(datafile::SaveInfoReport(ui, rec, fields), datafile::Outcome::Failed);
  EXPECT_EQ(ReadBytes(rec), original);
}

TEST(UntrustedFile, AFolderOrAFifoIsNoRecording) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("folder.wav"));
  ASSERT_EQ(mkfifo(dir.File("fifo.wav").c_str(), 0600), 0);

  for (const std::string name : {"folder.wav", "fifo.wav"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.File(name);
    // A FIFO without a writer would hang a plain open: timeout tells.
    auto r = RunCliWithin({"info", path});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Unable to read file '" + path + "'!\n");

    const std::string copy = dir.File("copy.wav");
    r = RunCliWithin({"clean", path, copy});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Unable to read file '" + path + "'!\n");
    EXPECT_FALSE(std::filesystem::exists(copy)) << "no empty copy is left behind";
  }
}

TEST(UntrustedFile, ControlCharactersAreShownEscapedAndTheReportKeepsNineLines) {
  TempDir dir;
  const std::string rec = dir.File("rec.wav");
  WriteRecorderFile(rec, {.recorderName = "\x1b]0;pwn\x07",
                          .gpsTime = "12\r\n34",
                          .gpsLatitude = "\x1b[2J\xc2\x9b"
                                         "1m"});
  const auto r = RunCli({"info", rec, "--report", dir.File("rec.txt")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
  EXPECT_NE(r.out.find("UM2400 File name:   \\x1B]0;pwn\\x07\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("GPS Time:           12\\x0D\\x0A34\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("GPS Latitude:       \\x1B[2J\\x9B1m\n"), std::string::npos) << r.out;
  EXPECT_EQ(Count(r.out, "\n"), 7u);

  const std::string report = testing_support::ReadText(dir.File("rec.txt"));
  EXPECT_EQ(Count(report, "\r\n"), 9u);
  EXPECT_EQ(Count(report, "\n"), 9u);
  EXPECT_EQ(Count(report, "\r"), 9u);
  EXPECT_NE(report.find("GPS Time:           12\\x0D\\x0A34\r\n"), std::string::npos);
}

TEST(UntrustedFile, EscapeControlsShowsEveryControlCharacterAsHex) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain text \xc2\xb0", "plain text \xc2\xb0"},
      {"a\x1b[2Jb", "a\\x1B[2Jb"},
      {"\t\r\n\x7f", "\\x09\\x0D\\x0A\\x7F"},
      {"\xc2\x9b\xc2\xa0", "\\x9B\xc2\xa0"},  // C1 CSI escaped, no-break space kept
      {"\xc2", "\xc2"},                        // a lone lead byte is no control
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(platform::EscapeControls(in), out) << in;
  EXPECT_EQ(platform::EscapeControls("two\nlines\x07", true), "two\nlines\\x07");
  EXPECT_EQ(platform::EscapeControls("a\r\nb\rc", true), "a\nb\\x0Dc");
  // Stored 8-bit text: Windows-1252 holes show as C1 controls, escaped.
  EXPECT_EQ(platform::OneLineText("x\x81y\xb0"), "x\\x81y\xc2\xb0");
}

}  // namespace
