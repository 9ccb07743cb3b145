/*
 * Reads, checks and writes play list files, and holds the editor's button rule. LoadPlayList takes
 * bytes only through ReadSmallFile, which admits a regular file whose length passes
 * IsReadableLength, and ParseRecords turns those bytes into names. WritePlayListFile goes the
 * other way through ToRecords and a SafeFileWriter. NameFits, CheckNamesFit and the question texts
 * let a caller refuse or confirm a save before writing.
 */
#include "playlist/playlist_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "platform/files.h"
#include "platform/text.h"
#include "profile/profile_collection.h"  // the file messages both features share

namespace playlist {

namespace {

using profile::CanNotWriteMessage;
using profile::WrongFormatMessage;

// 4000 bytes (250 records) passes; 4016 is too long, and 40 fails because 40 % 16 is 8.
bool IsReadableLength(long long length) {
  return length >= 0 && length <= kMaxReadableBytes && length % static_cast<long>(kRecordSize) == 0;
}

bool IsDrivePath(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// Reads a whole play list file when its length is one this program opens. A
// FIFO or a device is no play list: it is opened without blocking and refused.
enum class ReadResult { Read, CannotOpen, WrongFormat };
ReadResult ReadSmallFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; the fstat test below then
  // refuses anything that is not a regular file.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return ReadResult::CannotOpen;
  struct stat st {};
  ReadResult result = ReadResult::WrongFormat;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && IsReadableLength(st.st_size)) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    // read may return fewer bytes than asked, so it repeats until the buffer is full; EINTR
    // retries, while an error or an early end of file stops the loop short.
    while (done < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // A file that shrank or failed under us is not taken for a shorter list.
    if (done == bytes.size()) result = ReadResult::Read;
  }
  close(fd);
  return result;
}

std::string TooLongText(const std::string& name) {
  return "The file name " + platform::DisplayText(name) +
         " is too long for a play list.\n"
         "A play list keeps names of at most 15 characters (a letter such as \xC3\xBC counts as two)";
}

}  // namespace

std::string LoadPlayList(PlayListDocument& document, const std::string& path) {
  document.names.clear();
  document.path = path;
  document.newFile = false;
  document.unreadable = false;
  if (path.empty()) {
    document.newFile = true;
    return {};
  }
  std::vector<std::uint8_t> bytes;
  switch (ReadSmallFile(path, bytes)) {
    case ReadResult::CannotOpen: {
      document.newFile = true;
      struct stat st {};
      // A successful lstat means the name exists, so saving over it asks first; a name that does
      // not exist at all is simply a new file.
      document.unreadable = lstat(path.c_str(), &st) == 0;  // there, but not for us to read
      return {};
    }
    case ReadResult::WrongFormat:
      document.unreadable = true;
      return WrongFormatMessage(path);
    case ReadResult::Read:
      break;
  }
  document.names = ParseRecords(bytes.data(), bytes.size());
  return {};
}

std::vector<std::string> ParseRecords(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> names;
  // A trailing piece is dropped: of 40 bytes, records start at 0 and 16, and the last 8 bytes are
  // ignored.
  for (std::size_t offset = 0; offset + kRecordSize <= size; offset += kRecordSize) {
    const std::uint8_t* record = data + offset;
    if (record[0] == 0) continue;
    // When the record holds no zero byte, find returns its end and the name takes all 16 bytes.
    const std::uint8_t* end = std::find(record, record + kRecordSize, std::uint8_t{0});
    names.emplace_back(record, end);
  }
  return names;
}

std::vector<std::uint8_t> ToRecords(const std::vector<std::string>& names) {
  // The zero fill gives each name its terminator and padding: a 3-byte name leaves 13 zeros in its
  // record.
  std::vector<std::uint8_t> bytes(names.size() * kRecordSize, 0);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::size_t length = std::min(names[i].size(), kRecordSize);
    std::copy_n(names[i].begin(), length, bytes.begin() + static_cast<long>(i * kRecordSize));
  }
  return bytes;
}

bool NameFits(const std::string& name) {
  return !name.empty() && name.size() <= kMaxNameBytes && name.find('\0') == std::string::npos;
}

std::string NameTooLongMessage(const std::string& name) {
  return TooLongText(name) + "; the name was not added.";
}

std::string CheckNamesFit(const std::vector<std::string>& names) {
  for (const auto& name : names) {
    if (!NameFits(name)) {
      return TooLongText(name) + ".\nDelete it from the list before saving.";
    }
  }
  return {};
}

std::string TooLongListQuestion(std::size_t entries) {
  return "The play list has " + std::to_string(entries) + " entries.\n"
         "This program opens play lists of at most 250 entries, so it will not be able to open "
         "this file again.\nSave it all the same?";
}

std::string ReplaceUnreadableQuestion(const std::string& path) {
  return "The file " + path + " could not be read as a play list.\n"
         "Do you want to replace it with this play list?";
}

std::string WritePlayListFile(const std::string& path, const std::vector<std::string>& names,
                              platform::SafeFileWriter::Mode mode) {
  const std::vector<std::uint8_t> bytes = ToRecords(names);
  platform::SafeFileWriter writer;
  // A failure in Open, Write or Commit gives the same can-not-write message.
  if (writer.Open(path, mode) != 0) return CanNotWriteMessage(path);
  if (!writer.Write(bytes.data(), bytes.size()) || writer.Commit() != 0) {
    return CanNotWriteMessage(path);
  }
  return {};
}

std::string BareFileName(const std::string& path) {
  // E:\DIR\NAME.LST gives NAME.LST, and E:NAME.LST, which has no separator, gives NAME.LST by
  // dropping the drive; other paths go to platform::FileNamePart.
  if (IsDrivePath(path)) {
    const auto separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path.substr(2) : path.substr(separator + 1);
  }
  return platform::FileNamePart(path);
}

// Add needs room below 999 entries. With entry 0 of 3 selected, Delete and Move Down are on and
// Move Up is off; with nothing selected, only Add can be on.
PlayListButtons UpdatePlayListButtons(int selected, int count) {
  PlayListButtons b;
  b.add = count < kMaxEntries;
  if (selected < 0 || count <= 0) return b;
  b.remove = true;
  b.moveUp = selected > 0;
  b.moveDown = selected < count - 1;
  return b;
}

}  // namespace playlist
