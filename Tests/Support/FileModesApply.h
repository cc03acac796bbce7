#pragma once
// While one lives, the calling thread's file mode bits apply to it as to any
// other user, also when the tests run as root: it drops the capabilities
// that override them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) from the
// thread's effective set and raises them again when it ends. So a folder
// without read or search permission, or a file without write permission,
// fails with EACCES as it does for the device's own user. Only the calling
// thread is affected; the permitted set is left alone. Needs no GoogleTest.

#include <cerrno>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace TestSupport {

class FileModesApply {
public:
    FileModesApply()
    {
        if (::syscall(SYS_capget, &header, saved) != 0)
            throw std::system_error(errno, std::system_category(), "capget");
        __user_cap_data_struct dropped[_LINUX_CAPABILITY_U32S_3];
        for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i)
            dropped[i] = saved[i];
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            dropped[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
        if (::syscall(SYS_capset, &header, dropped) != 0)
            throw std::system_error(errno, std::system_category(), "capset");
    }
    ~FileModesApply() { ::syscall(SYS_capset, &header, saved); }
    FileModesApply(const FileModesApply&) = delete;
    FileModesApply& operator=(const FileModesApply&) = delete;

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[_LINUX_CAPABILITY_U32S_3]{};
};

} // namespace TestSupport
