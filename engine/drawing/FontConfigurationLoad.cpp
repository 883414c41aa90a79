#include "engine/drawing/FontConfigurationLoad.h"

#include "engine/drawing/FontResolver.h"

#include <mutex>
#include <system_error>
#include <thread>

namespace vellumark {

namespace {

class AheadLoad {
public:
    AheadLoad() = default;
    // A load still running when the program ends is waited for, not cut off.
    ~AheadLoad() { Await(); }
    AheadLoad(const AheadLoad&) = delete;
    AheadLoad& operator=(const AheadLoad&) = delete;

    void Start()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (started_)
            return;
        started_ = true;
        try {
            thread_ = std::thread(LoadFontConfiguration);
        } catch (const std::system_error&) {
            // Without a thread the first resolution loads it, as it always could.
        }
    }

    void Await()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::mutex mutex_;
    std::thread thread_;
    bool started_ = false;
};

AheadLoad& TheLoad()
{
    static AheadLoad load;
    return load;
}

} // namespace

void StartLoadingFontConfiguration() { TheLoad().Start(); }

void AwaitFontConfiguration() { TheLoad().Await(); }

} // namespace vellumark
