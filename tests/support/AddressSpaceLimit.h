#pragma once
// Runs part of a test with little memory to spare: while an AddressSpaceLimit lives, the process
// may map only `headroom` bytes more than it has mapped now (setrlimit RLIMIT_AS), so any larger
// allocation fails as it would on a machine whose memory has run out. The previous limit comes
// back with its destruction.

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit (std::size_t headroom)
    {
        getrlimit (RLIMIT_AS, &previous);
        rlimit limited = previous;
        limited.rlim_cur = (rlim_t) (addressSpaceInUse() + headroom);
        active = setrlimit (RLIMIT_AS, &limited) == 0;
    }

    ~AddressSpaceLimit() { setrlimit (RLIMIT_AS, &previous); }

    AddressSpaceLimit (const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator= (const AddressSpaceLimit&) = delete;

    // The bytes of address space the process has mapped (VmSize).
    static std::size_t addressSpaceInUse()
    {
        std::ifstream statm ("/proc/self/statm");
        std::size_t pages = 0;
        statm >> pages;
        return pages * (std::size_t) sysconf (_SC_PAGESIZE);
    }

    bool active = false;

private:
    rlimit previous {};
};

constexpr std::size_t megabytes (std::size_t n) { return n * 1024 * 1024; }
