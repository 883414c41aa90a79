#pragma once
// What a folder listing needs of the desktop: the mouse pointer, which a long
// listing turns busy and gives back as it was. StampHost, which the window
// implements, is one.

namespace vellumark {

enum class PointerShape { Normal, Busy };

class PointerHost {
public:
    virtual ~PointerHost() = default;

    virtual PointerShape Pointer() = 0;
    virtual void SetPointer(PointerShape shape) = 0;
};

} // namespace vellumark
