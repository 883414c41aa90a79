#include "cli/StopSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vellumark::cli {

namespace {

std::atomic<bool> stopRequested {false};
int wakeWriteFd = -1;

extern "C" void NoteStop(int)
{
    const int saved = errno;
    stopRequested.store(true);
    if (wakeWriteFd >= 0) {
        const char byte = 1;
        (void)!::write(wakeWriteFd, &byte, 1);
    }
    errno = saved;
}

} // namespace

StopSignals::StopSignals()
{
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        pipe_[0] = pipe_[1] = -1;
    wakeWriteFd = pipe_[1];
    struct sigaction action {};
    action.sa_handler = NoteStop;
    sigemptyset(&action.sa_mask);
    // Interrupted calls go on, so no read or write of the engine's sees EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

StopSignals::~StopSignals()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    wakeWriteFd = -1;
    for (const int fd : pipe_) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool StopSignals::Requested() const { return stopRequested.load(); }

} // namespace vellumark::cli
