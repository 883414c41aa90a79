#pragma once
// An engine over fake options and host, listing its own temporary folder,
// which is the current directory for the test's length.

#include "engine/run/StampEngine.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace vellumark::test {

class StampEngineTest : public ::testing::Test {
protected:
    StampEngineTest() { std::filesystem::current_path(dir.Path()); }

    // Made on first use, so that tests can set the host's start-up values first.
    StampEngine& Engine()
    {
        if (!engine_)
            engine_ = std::make_unique<StampEngine>(options, host);
        return *engine_;
    }

    // Lists the folder with the window's mask.
    void List()
    {
        Engine().Listing().SetMask("*.jpg");
        Engine().Listing().Reread();
    }

    // Records option reads among the host's calls, to check their interleaving.
    void InterleaveReads()
    {
        options.onRead = [this](const std::string& name) { host.calls.push_back("read " + name); };
    }

    static JpegFixture Photo(int width = 64, int height = 48)
    {
        JpegFixture f;
        f.width = width;
        f.height = height;
        return f;
    }

    // A white picture, on which black or coloured text stands out.
    static JpegFixture WhitePhoto(int width, int height)
    {
        JpegFixture f = Photo(width, height);
        f.pixel = [](int, int, uint8_t* out) { out[0] = out[1] = out[2] = 255; };
        return f;
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(dir.File(name)); }

    TempDir dir;
    CurrentDirGuard guard;
    FakeOptions options;
    FakeHost host;

private:
    std::unique_ptr<StampEngine> engine_;
};

// Pixels of the picture for which match(colour value) holds.
template <typename Match> int CountPixels(const Bitmap& picture, Match match)
{
    int count = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            count += match(picture.PixelColor(x, y)) ? 1 : 0;
    return count;
}

inline int Red(uint32_t c) { return static_cast<int>(c & 0xFF); }
inline int Green(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int Blue(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }

} // namespace vellumark::test
