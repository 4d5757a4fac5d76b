// The system's own calls behind the seam.
#include "base/posix/system_calls.h"

#include <fcntl.h>
#include <unistd.h>

namespace tvx::sys {

const Calls SystemCalls = {
    .read = ::read,
    .write = ::write,
    .pread = ::pread,
    // open takes a mode only when it creates, which tvx never does.
    .open = [](const char *path, int flags) { return ::open(path, flags); },
    .close = ::close,
    .lstat = ::lstat,
    .opendir = ::opendir,
    .poll = ::poll,
    .tcgetattr = ::tcgetattr,
    .tcsetattr = ::tcsetattr,
    .tcgetpgrp = ::tcgetpgrp,
};

Calls calls = SystemCalls;

} // namespace tvx::sys
