#pragma once
// Who made a photo and who holds its rights, as the output's EXIF, XMP and
// IPTC blocks name them: EXIF Artist and Copyright, XMP dc:creator and
// dc:rights, IPTC By-line and Copyright Notice.

#include <string>
#include <string_view>

namespace vellumark {

struct PhotoCredits {
    // UTF-8; an empty text writes nothing.
    std::string artist;
    std::string copyright;
    // A block's own value gives way to the new one. Without it a block that
    // already names one keeps it; a value of blanks only counts as none, as
    // cameras without a set owner write one.
    bool replace = false;

    bool Empty() const { return artist.empty() && copyright.empty(); }
    bool operator==(const PhotoCredits&) const = default;
};

// The text as the blocks can carry it: valid UTF-8 (a broken sequence, as a
// file name in another encoding may give, becomes U+FFFD) without the
// control characters XML forbids (a tab or line break becomes a blank).
std::string CreditText(std::string_view text);

// True when the bytes hold more than NULs and blanks.
bool HoldsText(std::string_view bytes);

bool IsAscii(std::string_view text);
bool IsValidUtf8(std::string_view text);

// At most `bytes` bytes of a UTF-8 text, cut before a character, never inside one.
std::string_view Utf8Prefix(std::string_view text, size_t bytes);

} // namespace vellumark
