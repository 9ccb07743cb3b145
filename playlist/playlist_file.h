#pragma once
// Play list files (*.LST): a sequence of 16-byte records and nothing else.
//
//   offset   width  field
//   16 * i   16     record i: the bare file name of the i-th recording to play
//                   (name and extension, no folder), ended by a zero byte; the
//                   rest of the record is zero
//
// A record whose first byte is zero is empty and skipped on reading. This
// program opens files of 0 to 4000 bytes (250 records) whose length is a
// multiple of 16; its editor lets a list grow to 999 entries.
//
// The file helpers return a message text, empty when all went well, and leave
// showing it to their caller. Names are kept as the bytes the file holds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/safe_file.h"

namespace playlist {

inline constexpr std::size_t kRecordSize = 16;
inline constexpr std::size_t kMaxNameBytes = kRecordSize - 1;  // the zero byte must fit
inline constexpr int kMaxReadableRecords = 250;
inline constexpr long kMaxReadableBytes = kMaxReadableRecords * static_cast<long>(kRecordSize);
inline constexpr int kMaxEntries = 999;  // the editor's limit
static_assert(kMaxReadableBytes == 4000);

inline constexpr const char* kPlayListExtension = "LST";
inline constexpr const char* kPlayListFilter = "Play List Files (*.LST)|*.LST|All Files (*.*)|*.*||";
inline constexpr const char* kSaveFilter = "Play list (*.LST)|*.LST|All Files (*.*)|*.*||";
inline constexpr const char* kRecordingExtension = "WAV";
inline constexpr const char* kRecordingFilter = "Profile Files (*.WAV)|*.WAV|All Files (*.*)|*.*||";

// A play list between its file and the editor.
struct PlayListDocument {
  std::vector<std::string> names;  // play order
  std::string path;                // empty for a new list
  bool newFile = true;             // "Save file" asks for a file name first
  // The path names a file that exists but could not be read as a play list
  // (wrong length, not a regular file, no right to read it): saving over it
  // asks first.
  bool unreadable = false;
};

// Fills the document from a play list file. An empty path, or a file that
// cannot be opened, gives an empty new list that keeps the path (proposed
// when saving) and no message; a file of the wrong length gives an empty
// list that keeps the path and the wrong-format message.
std::string LoadPlayList(PlayListDocument& document, const std::string& path);

// The names of a file's bytes: a record is at most its own 16 bytes (a
// record of 16 non-zero bytes gives a 16-byte name), empty records are
// skipped. A trailing piece shorter than a record is ignored.
std::vector<std::string> ParseRecords(const std::uint8_t* data, std::size_t size);
// One zero-padded record per name. Names that do not fit are cut to their
// record; callers refuse them first (NameFits).
std::vector<std::uint8_t> ToRecords(const std::vector<std::string>& names);

// A name fits a record with its terminating zero: 1 to 15 bytes and no zero byte.
bool NameFits(const std::string& name);
// Said when a name that does not fit is to be added.
std::string NameTooLongMessage(const std::string& name);
// The first name that does not fit, and the message that refuses to save it;
// empty when every name fits.
std::string CheckNamesFit(const std::vector<std::string>& names);

// Said before a list longer than this program opens is written.
std::string TooLongListQuestion(std::size_t entries);
// Said before a file that could not be read as a play list is replaced.
std::string ReplaceUnreadableQuestion(const std::string& path);

// Writes the names, one record each, the safe way: a failure leaves the file
// as it was. The names must fit. With NoReplace an existing file is kept
// and the write fails.
std::string WritePlayListFile(const std::string& path, const std::vector<std::string>& names,
                              platform::SafeFileWriter::Mode mode = platform::SafeFileWriter::Mode::Replace);

// The file name of a path without its folder: after the last '/', or for a
// drive path (E:\DIR\NAME) after the last '\' or '/'.
std::string BareFileName(const std::string& path);

// The editor's button rule, with s the selected entry (-1 for none) and n
// the number of entries.
struct PlayListButtons {
  bool add = false;
  bool remove = false;  // "Delete"
  bool moveUp = false;
  bool moveDown = false;
};
PlayListButtons UpdatePlayListButtons(int selected, int count);

}  // namespace playlist
