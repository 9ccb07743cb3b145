// The export: the file byte for byte, the type by extension, the quoting of
// cells that would break their line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "filemgmt/file_export.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace filemgmt {
namespace {

using testing_support::ReadText;
using testing_support::ScriptedUi;
using testing_support::TempDir;
using testing_support::WriteText;

// Tab-separated header lines end in CRLF.
const std::string kHeaderTxt =
    "File name\tRecorded date\tGPS Latitude\tGPS Longitude\tOriginal file name\tFirmware\tPath\r\n";
// The comma form is chosen by the ".cvs" extension, as the tests below use it.
const std::string kHeaderCvs =
    "File name,Recorded date,GPS Latitude,GPS Longitude,Original file name,Firmware,Path\r\n";

// Seven cells in header order. The path is stored both as the last cell and in path.
FileRow Row(const std::string& name, const std::string& latitude = "4807.038 N") {
  FileRow row;
  row.cells = {name, "2010-05-12 21:34:56", latitude, "01131.000 E", "R.WAV", "UM2400   V1.05",
               "/rec/" + name};
  row.path = "/rec/" + name;
  return row;
}

std::vector<FileRow> FiveRows() {
  return {Row("A.WAV"), Row("B.WAV"), Row("C.WAV"), Row("D.WAV"), Row("E.WAV")};
}

// The expected tab-separated line for Row(name) with its default cells.
std::string TxtLine(const std::string& name) {
  return name + "\t2010-05-12 21:34:56\t4807.038 N\t01131.000 E\tR.WAV\tUM2400   V1.05\t/rec/" +
         name + "\r\n";
}

// Answers the save dialog with path and runs Export.
bool Export(ScriptedUi& ui, const std::string& path, const std::vector<FileRow>& rows,
            const std::vector<std::size_t>& selected = {}) {
  // The path is queued first, so the save dialog that ExportCommand opens returns it.
  ui.QueueFile(path);
  return ExportCommand(ui, rows, selected);
}

TEST(Export, TextAndCommaFilesByteForByte) {
  TempDir dir;
  ScriptedUi ui;
  const auto rows = FiveRows();

  ASSERT_TRUE(Export(ui, dir.File("all.txt"), rows));
  std::string expected = kHeaderTxt;
  for (const char* n : {"A.WAV", "B.WAV", "C.WAV", "D.WAV", "E.WAV"}) expected += TxtLine(n);
  EXPECT_EQ(ReadText(dir.File("all.txt")), expected);

  // Two of five selected: the header and those two, in list order.
  ASSERT_TRUE(Export(ui, dir.File("two.cvs"), rows, {1, 3}));
  // Indices 1 and 3 pick B and D, written in list order.
  EXPECT_EQ(ReadText(dir.File("two.cvs")),
            kHeaderCvs +
                "B.WAV,2010-05-12 21:34:56,4807.038 N,01131.000 E,R.WAV,UM2400   V1.05,/rec/B.WAV\r\n"
                "D.WAV,2010-05-12 21:34:56,4807.038 N,01131.000 E,R.WAV,UM2400   V1.05,/rec/D.WAV\r\n");

  // An empty list: the header alone.
  ASSERT_TRUE(Export(ui, dir.File("empty.txt"), {}));
  EXPECT_EQ(ReadText(dir.File("empty.txt")), kHeaderTxt);
  // None of the three exports showed a message.
  EXPECT_TRUE(ui.Messages().empty());

  // The save dialog: default extension, filter, overwrite prompt.
  const auto& call = ui.FileDialogs().back();
  EXPECT_TRUE(call.save);
  EXPECT_EQ(call.options.defaultExtension, "txt");
  EXPECT_EQ(call.options.filter, "Text Files (*.txt)|*.txt|Comma Separated Files (*.cvs)|*.cvs||");
  EXPECT_TRUE(call.options.overwritePrompt);
  EXPECT_TRUE(call.options.hideReadOnly);
}

TEST(Export, CellsHoldingTheSeparatorAQuoteOrALineBreakAreQuoted) {
  TempDir dir;
  ScriptedUi ui;
  // A cell is quoted only when it holds the file's own separator, a quote or a line break, and any
  // quote inside it is doubled: 48"07 N becomes "48""07 N". So a tab is quoted in the text file
  // but not in the comma file.
  const std::vector<FileRow> rows = {Row("A,B.WAV", "48\"07 N"), Row("C\tD.WAV", "x\r\ny")};
  ASSERT_TRUE(Export(ui, dir.File("q.cvs"), rows));
  EXPECT_EQ(ReadText(dir.File("q.cvs")),
            kHeaderCvs +
                "\"A,B.WAV\",2010-05-12 21:34:56,\"48\"\"07 N\",01131.000 E,R.WAV,UM2400   V1.05,"
                "\"/rec/A,B.WAV\"\r\n"
                "C\tD.WAV,2010-05-12 21:34:56,\"x\r\ny\",01131.000 E,R.WAV,UM2400   V1.05,"
                "/rec/C\tD.WAV\r\n");
  ASSERT_TRUE(Export(ui, dir.File("q.txt"), {Row("C\tD.WAV")}));
  EXPECT_EQ(ReadText(dir.File("q.txt")),
            kHeaderTxt + "\"C\tD.WAV\"\t2010-05-12 21:34:56\t4807.038 N\t01131.000 E\tR.WAV\t"
                         "UM2400   V1.05\t\"/rec/C\tD.WAV\"\r\n");
}

// The extension is matched case-sensitively: TXT and csv are refused, and xls gets its own
// message. No file is created in any of these cases.
TEST(Export, TheExtensionDecidesExactly) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {"LIST.TXT", "Unknown file type TXT"},
      {"list.csv", "Unknown file type csv"},
      {"list", "Unknown file type "},
      {"list.xls", kSpreadsheetNotSupported},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedUi ui;
    EXPECT_FALSE(Export(ui, dir.File(c.name), FiveRows()));
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_FALSE(std::filesystem::exists(dir.File(c.name)));
  }
  // A dot in a folder name is no extension.
  EXPECT_EQ(ExportExtension("/a.b/list"), "");
}

// The old, longer content is cut away entirely, not overwritten in part.
TEST(Export, ReplacesAnExistingFileAndReportsWhatCannotBeWritten) {
  TempDir dir;
  ScriptedUi ui;
  WriteText(dir.File("old.txt"), "a much longer old content that must go entirely");
  ASSERT_TRUE(Export(ui, dir.File("old.txt"), {}));
  EXPECT_EQ(ReadText(dir.File("old.txt")), kHeaderTxt);

  // A missing folder, and a file the user may not write: nothing written.
  EXPECT_FALSE(Export(ui, dir.File("missing/list.txt"), {}));
  WriteText(dir.File("ro.txt"), "keep");
  chmod(dir.File("ro.txt").c_str(), 0444);
  if (geteuid() != 0) {  // root may write anything
    EXPECT_FALSE(Export(ui, dir.File("ro.txt"), FiveRows()));
    EXPECT_EQ(ReadText(dir.File("ro.txt")), "keep");
  }
  // The first message comes from the missing folder.
  EXPECT_EQ(ui.MessageTexts().front(), "Unable to create ");
  // Cancelling the save dialog does nothing.
  ScriptedUi cancel;
  // With no file queued, the scripted dialog acts as cancelled, and no message is shown.
  EXPECT_FALSE(ExportCommand(cancel, FiveRows(), {}));
  EXPECT_TRUE(cancel.Messages().empty());
}

}  // namespace
}  // namespace filemgmt
