/*
 * Maps errno values many-to-one onto the host's return codes through one stateless switch.
 */
#include "arvos/codes.h"

#include <cerrno>

namespace arvos {

ReturnCode CodeFromErrno(int err) {
  switch (err) {
    case 0: return code::kOk;
    case ENOENT: return code::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return code::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST: return code::kAccessDenied;
    case EBUSY:
    case ETXTBSY: return code::kSharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return code::kDiskFull;
    case EBADF: return code::kInvalidHandle;
    case EINVAL: return code::kInvalidParameter;
    // An errno without a case, such as EIO, becomes 5, so an unlisted failure never passes as
    // success.
    default: return code::kAccessDenied;
  }
}

}  // namespace arvos
