#pragma once
// SIGINT and SIGTERM ask the command to stop: the run ends once the files in
// work are written whole, and a watch ends between runs. The handler only
// notes the request and wakes whoever waits on WakeFd, so nothing is cut off
// halfway. SIGPIPE is ignored: a closed standard output fails its writes,
// which the command reports, instead of ending the process mid-write.

namespace vellumark::cli {

class StopSignals {
public:
    // Installs the handlers for the process's life; one instance at a time.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool Requested() const;
    // Readable once a stop was asked for, for poll().
    int WakeFd() const { return pipe_[0]; }

private:
    int pipe_[2] = {-1, -1};
};

} // namespace vellumark::cli
