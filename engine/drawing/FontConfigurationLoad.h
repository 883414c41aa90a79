#pragma once
// fontconfig's configuration loaded ahead on a thread of its own, once per
// process: a program with other work before its first drawing (reading its
// settings, listing and decoding a photo) starts it as early as it likes, and
// every font lookup waits for it, so that nothing asks fontconfig while it
// loads. The window does not start it; its toolkit loads fontconfig itself.

namespace vellumark {

// Starts the load; does nothing once it has started in this process. Without
// a thread to spare it does nothing, and the first lookup loads it as always.
void StartLoadingFontConfiguration();

// Returns once a load that was started has finished, at once when none was.
// Safe on any thread; the thread is joined by the first caller and at exit.
void AwaitFontConfiguration();

} // namespace vellumark
