#pragma once
// Closes a file descriptor when the scope ends, whatever way it ends.

#include <unistd.h>

namespace vellumark {

class FileCloser {
public:
    explicit FileCloser(int fd) : fd_(fd) {}
    ~FileCloser() { close(fd_); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    int fd_;
};

} // namespace vellumark
