// The archive secrets this program is built with (cmake/archive-secrets.cmake).
#include "tools/IlbBuilder.h"

#if !defined(ILB_PASSPHRASE) || !defined(ILB_ZIP_PASSWORD) || !defined(ILB_SCRAMBLE_BYTE)
#error "the archive secrets are build settings: ILB_PASSPHRASE, ILB_ZIP_PASSWORD, ILB_SCRAMBLE_BYTE"
#endif

namespace ilb {
Secrets BuildSecrets() {
    Secrets s;
    s.Passphrase = ILB_PASSPHRASE;
    s.ZipPassword = ILB_ZIP_PASSWORD;
    s.ScrambleByte = uint8_t(ILB_SCRAMBLE_BYTE);
    return s;
}
} // namespace ilb
