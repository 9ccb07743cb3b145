#pragma once
// Copy and rename: copies recordings into one destination folder under new
// names (prefix, optionally the recording's date and time, the base name,
// suffix, extension), never replacing a file and never changing the sources.

#include <string>
#include <vector>

#include "filemgmt/file_list.h"

namespace platform {
class UiServices;
}

namespace filemgmt {

inline constexpr const char* kNoFilesSelected = "No files selected!";
inline constexpr const char* kSameFolder = "Destination and source the same!";
inline constexpr const char* kBrowseTitle = "Please select a folder for storing copied files :";
inline constexpr const char* kNameNotInFolder =
    "A file name cannot contain '/'.\n"
    "Please remove it from the prefix and the suffix, so that every copy is a file of the "
    "destination folder.";

// What the user chose in the dialog (or on the command line).
struct CopySettings {
  std::string destination;
  std::string prefix;
  std::string suffix;
  bool addDate = false;
};

// The destination that the Browse command chose last in this run of the
// program; empty until then.
std::string& RememberedDestination();

// Whether a folder is the root of a volume: "/" or a mount point (a card
// mounted at /media/user/CARD). Such a folder is never proposed as the
// destination.
bool IsVolumeRoot(const std::string& folder);

// The destination the dialog starts with: the remembered one, else the
// source folder; the documents folder instead of a volume root (or nothing).
std::string InitialDestination(const std::string& remembered, const std::string& sourceFolder,
                               const std::string& documentsFolder);

// The folder a path picked in the folder browser stands for: a file's folder.
std::string PickedFolder(const std::string& picked);

// The base name of a source path: its file name without the last dot and
// what follows it.
std::string BaseName(const std::string& source);

// The date part of a copy's name from the recording's stored date and time:
// "20YY-MM-DD_hh_mm_ss_" for the stored forms YYMMDDhhmmss and
// YYMMDD hh:mm:ss. It is built from the stored bytes; path separators and
// control characters in them become '_'.
std::string MakeDatePrefix(const std::string& source);

// The file name of the copy of source: prefix, date part, base name, suffix,
// extension.
std::string MakeCopyFileName(const std::string& source, const CopySettings& settings);
// The path of the copy of source in the destination folder.
std::string MakeCopyName(const std::string& source, const CopySettings& settings);

// Whether a composed name is one file name (no separator, not "." or "..").
bool IsOneFileName(const std::string& name);

// The checks of OK: the message to show, or empty when the copying may start.
std::string CheckCopySettings(const CopySettings& settings, const std::string& sourceFolder);

// "Copy of file B FAILED!" with the question whether to go on.
std::string CopyFailedQuestion(const std::string& source);
// "%d files copied to %s".
std::string CopiedMessage(int count, const std::string& destination);

// The OK command: checks the settings (a failed check is shown and false
// returned: the dialog stays open), then copies each path in order without
// replacing anything, asks after a failed copy whether to go on, and shows
// how many files were copied. progress, when given, hears of every copy and
// may stop the batch.
bool CopyAndRename(platform::UiServices& ui, const std::vector<std::string>& paths,
                   const std::string& sourceFolder, const CopySettings& settings,
                   Progress* progress = nullptr, int* copied = nullptr);

}  // namespace filemgmt
