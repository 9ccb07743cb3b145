#include "platform/volume.h"

#include <cerrno>

namespace platform {

bool IsAccessDenied(int error) {
  return error == EACCES || error == EPERM || error == EBUSY || error == EWOULDBLOCK ||
         error == EAGAIN;
}

}  // namespace platform
