/*
 * Exports the file list to a text file that the user names in a save dialog. ExportCommand asks
 * for the path and ExportToFile picks the format from its extension. BuildExportTable then puts a
 * title row in front of the chosen rows, FormatExportLine turns each row into one quoted,
 * separated line, and WriteExportFile writes the lines through platform::SafeFileWriter, whose
 * Commit gives the result. Every failure ends in a message box and false.
 */
#include "filemgmt/file_export.h"

#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/safe_file.h"
#include "platform/ui_services.h"

namespace filemgmt {

namespace {

constexpr const char* kLineEnd = "\r\n";

// Cells holding the separator, a quote or a line break must be quoted, or a reader would split
// them or end the row early.
bool NeedsQuotes(const std::string& cell, char separator) {
  for (const char c : cell) {
    if (c == separator || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

}  // namespace

// Only the name part is searched, so a dot in a folder name is ignored: "d.x/a.txt" gives "txt",
// while "d.x/readme" gives an empty extension.
std::string ExportExtension(const std::string& path) {
  const auto slash = path.rfind(platform::kPathSeparator);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// The comparisons are exact and case-sensitive, so "TXT" gives Unknown.
ExportType ExportTypeOf(const std::string& extension) {
  if (extension == "txt") return ExportType::Text;
  if (extension == "cvs") return ExportType::CommaSeparated;
  if (extension == "xls") return ExportType::Spreadsheet;
  return ExportType::Unknown;
}

ExportTable BuildExportTable(const std::vector<FileRow>& rows,
                             const std::vector<std::size_t>& selected, bool selectedOnly) {
  ExportTable table;
  // One extra place for the title row.
  table.reserve((selectedOnly ? selected.size() : rows.size()) + 1);
  table.emplace_back(kColumnTitles, kColumnTitles + kColumnCount);
  auto take = [&](const FileRow& row) { table.emplace_back(row.cells.begin(), row.cells.end()); };
  if (selectedOnly) {
    // Out-of-range indices are skipped, and a repeated index exports its row again.
    for (const std::size_t index : selected) {
      if (index < rows.size()) take(rows[index]);
    }
  } else {
    for (const auto& row : rows) take(row);
  }
  return table;
}

std::string FormatExportLine(const std::vector<std::string>& cells, char separator) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += separator;
    const std::string& cell = cells[i];
    if (!NeedsQuotes(cell, separator)) {
      line += cell;
      continue;
    }
    // A quote inside the cell is doubled: a"b becomes "a""b".
    line += '"';
    for (const char c : cell) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  // Every line ends with CR LF, the last one too.
  return line + kLineEnd;
}

int WriteExportFile(const ExportTable& table, const std::string& path, char separator) {
  // A file the user may not write stays as it is, although the folder would
  // let a new file take its place.
  if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0) return EACCES;
  platform::SafeFileWriter writer;
  if (const int error = writer.Open(path)) return error;
  for (const auto& row : table) {
    const std::string line = FormatExportLine(row, separator);
    if (!writer.Write(line.data(), line.size())) break;  // Commit reports it
  }
  return writer.Commit();
}

bool WriteExportTable(platform::UiServices& ui, const ExportTable& table, const std::string& path,
                      char separator) {
  // Each error number leads to the same message.
  if (WriteExportFile(table, path, separator) != 0) {
    ui.MessageBox(kUnableToCreate);
    return false;
  }
  return true;
}

bool ExportToFile(platform::UiServices& ui, const std::string& path,
                  const std::vector<FileRow>& rows, const std::vector<std::size_t>& selected) {
  const std::string extension = ExportExtension(path);
  const ExportType type = ExportTypeOf(extension);
  switch (type) {
    case ExportType::Text:
    case ExportType::CommaSeparated: {
      // With nothing selected, every row is exported.
      const ExportTable table = BuildExportTable(rows, selected, !selected.empty());
      return WriteExportTable(ui, table, path,
                              type == ExportType::Text ? kTextSeparator : kCommaSeparator);
    }
    case ExportType::Spreadsheet:
      // Writing text under this name would let the user believe a
      // spreadsheet was saved.
      ui.MessageBox(kSpreadsheetNotSupported);
      return false;
    case ExportType::Unknown: break;
  }
  ui.MessageBox(kUnknownFileType + extension);
  return false;
}

bool ExportCommand(platform::UiServices& ui, const std::vector<FileRow>& rows,
                   const std::vector<std::size_t>& selected) {
  platform::FileDialogOptions options;
  options.defaultExtension = kExportDefaultExtension;
  options.filter = kExportFilter;
  options.overwritePrompt = true;
  options.hideReadOnly = true;
  const auto path = ui.SaveFileDialog(options);
  // A cancelled dialog returns false and shows nothing.
  if (!path) return false;
  return ExportToFile(ui, *path, rows, selected);
}

}  // namespace filemgmt
