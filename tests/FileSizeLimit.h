#pragma once

#include <csignal>

#include <sys/resource.h>

namespace velorn::test
{

/** While it lives, no file the process writes may grow beyond the given
    size: a write that would is cut short, or refused, as on a full disk,
    and the signal that would end the process is ignored, as a full disk
    sends none. Nothing may print meanwhile: a log redirected to a file
    would lose its lines. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes) : previousHandler (std::signal (SIGXFSZ, SIG_IGN))
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        const rlimit limited { bytes, previous.rlim_max };
        ::setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

private:
    void (*previousHandler) (int);
    rlimit previous {};
};

} // namespace velorn::test
