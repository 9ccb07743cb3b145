/*
 * Classes error numbers as denied access and turns them into the probable-cause lines; any other
 * error gives an empty text, whatever the device path.
 */
#include "platform/volume.h"

#include <cerrno>

namespace platform {

bool IsAccessDenied(int error) {
  return error == EACCES || error == EPERM || error == EBUSY || error == EWOULDBLOCK ||
         error == EAGAIN;
}

std::string VolumeProvider::FailureCause(const std::string& /*devicePath*/, int error) {
  if (!IsAccessDenied(error)) return {};
  return "Probable cause: another program is using the memory card,\n"
         "or you have no permission to write to it.\n";
}

}  // namespace platform
