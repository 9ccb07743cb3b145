#pragma once
// The export of the file list: a header line with the column titles and one
// line per exported row, tab-separated (".txt") or comma-separated (".cvs"),
// every line ended by CR LF.

#include <cstddef>
#include <string>
#include <vector>

#include "filemgmt/file_list.h"

namespace platform {
class UiServices;
}

namespace filemgmt {

using ExportTable = std::vector<std::vector<std::string>>;

enum class ExportType { Text, CommaSeparated, Spreadsheet, Unknown };

inline constexpr char kTextSeparator = '\t';
inline constexpr char kCommaSeparator = ',';

inline constexpr const char* kExportDefaultExtension = "txt";
inline constexpr const char* kExportFilter =
    "Text Files (*.txt)|*.txt|Comma Separated Files (*.cvs)|*.cvs||";
inline constexpr const char* kUnknownFileType = "Unknown file type ";
inline constexpr const char* kUnableToCreate = "Unable to create ";
inline constexpr const char* kSpreadsheetNotSupported =
    "Export to xls files is not supported.\n"
    "Please choose a name ending in .txt (tab-separated) or .cvs (comma-separated).";

// The text behind the last dot of the path's file name; empty when there is none.
std::string ExportExtension(const std::string& path);
// The type an extension stands for, compared exactly ("TXT" is unknown).
ExportType ExportTypeOf(const std::string& extension);

// Row 0: the column titles; then the rows selected (indexes into rows, in
// list order) when selectedOnly, else every row.
ExportTable BuildExportTable(const std::vector<FileRow>& rows,
                             const std::vector<std::size_t>& selected, bool selectedOnly);

// One line of the file, with its CR LF. A cell that holds the separator, a
// double quote, a CR or an LF is written in double quotes, its quotes
// doubled; every other cell is written as it stands.
std::string FormatExportLine(const std::vector<std::string>& cells, char separator);

// Writes the table (replacing the file, through a temporary file beside it);
// 0 or the error number.
int WriteExportFile(const ExportTable& table, const std::string& path, char separator);
// The same, telling the user "Unable to create " when the file cannot be
// written; returns whether it was written.
bool WriteExportTable(platform::UiServices& ui, const ExportTable& table, const std::string& path,
                      char separator);

// The Export command: asks for the file (save dialog), decides the type by
// its extension and writes the rows (the selected ones when there is a
// selection). Returns whether a file was written.
bool ExportCommand(platform::UiServices& ui, const std::vector<FileRow>& rows,
                   const std::vector<std::size_t>& selected);
// The same for a file already chosen.
bool ExportToFile(platform::UiServices& ui, const std::string& path,
                  const std::vector<FileRow>& rows, const std::vector<std::size_t>& selected);

}  // namespace filemgmt
