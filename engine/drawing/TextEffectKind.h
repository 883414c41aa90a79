#pragma once
// The kinds of what the drawing puts around the text so that it reads on any
// photo. The Options dialog's choices (ExtraOptions) name one of them.

namespace vellumark {

enum class TextEffect { None, Outline, Shadow };

} // namespace vellumark
