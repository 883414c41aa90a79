#include "engine/codec/XmpEditing.h"

#include "engine/codec/PhotoCredits.h"
#include "engine/codec/XmpProperties.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vellumark {

namespace {

constexpr char kXmpId[] = "http://ns.adobe.com/xap/1.0/"; // with its closing NUL
constexpr size_t kXmpIdSize = sizeof kXmpId;
// Joins a name's namespace URI, local name and prefix. XML 1.0 allows the
// character nowhere in a document, not even as a reference, so no URI holds it.
constexpr char kSeparator = '\x01';
// Enough of a value to tell a base64 picture by its start.
constexpr size_t kValueHead = 16;
constexpr std::string_view kRdfUri = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kDcUri = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kPacketBegin = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>";
constexpr std::string_view kPacketEnd = "<?xpacket end=\"w\"?>";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A name as the parser hands it over: "uri\1local\1prefix", "uri\1local"
// without a prefix, or the bare local name outside any namespace.
struct XmlName {
    std::string_view uri;
    std::string_view local;
    std::string_view prefix;

    explicit XmlName(std::string_view triplet)
    {
        const size_t first = triplet.find(kSeparator);
        if (first == std::string_view::npos) {
            local = triplet;
            return;
        }
        uri = triplet.substr(0, first);
        local = triplet.substr(first + 1);
        const size_t second = local.find(kSeparator);
        if (second != std::string_view::npos) {
            prefix = local.substr(second + 1);
            local = local.substr(0, second);
        }
    }
    // The name as written in the packet.
    std::string Qualified() const
    {
        return prefix.empty() ? std::string(local) : std::string(prefix) + ":" + std::string(local);
    }
};

// An attribute of a start tag as written: its name, and the span of its
// value between the quotes.
struct RawAttribute {
    std::string_view name;
    size_t begin = 0; // the blank before the name
    size_t valueBegin = 0;
    size_t valueEnd = 0;
};

// The attributes of a start tag that the parser has found well formed, with
// offsets into the packet; false if the tag does not read as one.
bool ReadAttributes(std::string_view packet, size_t tagBegin, size_t tagEnd, std::vector<RawAttribute>& out)
{
    out.clear();
    size_t at = tagBegin + 1;
    while (at < tagEnd && !IsSpace(packet[at]) && packet[at] != '/' && packet[at] != '>')
        ++at;
    for (;;) {
        const size_t blank = at;
        while (at < tagEnd && IsSpace(packet[at]))
            ++at;
        if (at >= tagEnd)
            return false;
        if (packet[at] == '/' || packet[at] == '>')
            return true;
        if (at == blank)
            return false;
        const size_t nameBegin = at;
        while (at < tagEnd && !IsSpace(packet[at]) && packet[at] != '=')
            ++at;
        RawAttribute attribute;
        attribute.name = packet.substr(nameBegin, at - nameBegin);
        attribute.begin = blank;
        while (at < tagEnd && IsSpace(packet[at]))
            ++at;
        if (at >= tagEnd || packet[at] != '=')
            return false;
        ++at;
        while (at < tagEnd && IsSpace(packet[at]))
            ++at;
        if (at >= tagEnd || (packet[at] != '"' && packet[at] != '\''))
            return false;
        const size_t close = packet.find(packet[at], at + 1);
        if (close == std::string_view::npos || close >= tagEnd)
            return false;
        attribute.valueBegin = at + 1;
        attribute.valueEnd = close;
        out.push_back(attribute);
        at = close + 1;
    }
}

// The text escaped for XML content and for an attribute in double quotes.
std::string Escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The credits' properties, dc:creator as an ordered list and dc:rights as a
// list of languages with the default one, in a description of their own that
// binds the prefixes it uses, so that it reads the same inside any packet.
std::string CreditsDescription(std::string_view about, std::string_view artist, std::string_view copyright)
{
    std::string out = "<rdf:Description xmlns:rdf=\"" + std::string(kRdfUri) + "\" xmlns:dc=\"" + std::string(kDcUri) +
        "\" rdf:about=\"" + Escaped(about) + "\">";
    if (!artist.empty())
        out += "<dc:creator><rdf:Seq><rdf:li>" + Escaped(artist) + "</rdf:li></rdf:Seq></dc:creator>";
    if (!copyright.empty())
        out += "<dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">" + Escaped(copyright) +
            "</rdf:li></rdf:Alt></dc:rights>";
    return out + "</rdf:Description>";
}

bool IsNamespaceDeclaration(std::string_view name) { return name == "xmlns" || name.substr(0, 6) == "xmlns:"; }

// One change to the packet's bytes: [begin, end) becomes `text`.
struct Edit {
    size_t begin;
    size_t end;
    std::string_view text;
};

// Reads the packet with a namespace-aware parser and notes, as byte spans,
// what the output must not keep: every other byte stays as written.
class PacketEditor {
public:
    PacketEditor(std::string_view packet, bool dropLocation, const PhotoCredits& credits)
        : packet_(packet), dropLocation_(dropLocation), credits_(credits)
    {
    }

    // False when the packet is not well formed XML with its namespaces bound,
    // or holds a document type declaration (which XMP never does).
    bool Read()
    {
        const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
            XML_ParserCreateNS("UTF-8", kSeparator), &XML_ParserFree);
        if (!parser || packet_.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
            return false;
        parser_ = parser.get();
        XML_SetUserData(parser_, this);
        XML_SetReturnNSTriplet(parser_, XML_TRUE);
        XML_SetElementHandler(parser_, &PacketEditor::OnStart, &PacketEditor::OnEnd);
        XML_SetCharacterDataHandler(parser_, &PacketEditor::OnText);
        XML_SetStartDoctypeDeclHandler(parser_, &PacketEditor::OnDoctype);
        const bool parsed =
            XML_Parse(parser_, packet_.data(), static_cast<int>(packet_.size()), XML_TRUE) == XML_STATUS_OK;
        parser_ = nullptr;
        return parsed && !failed_;
    }

    std::string Result() const
    {
        std::vector<Edit> edits = edits_;
        std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
        std::string out;
        out.reserve(packet_.size());
        size_t at = 0;
        for (const Edit& edit : edits) {
            out.append(packet_.substr(at, edit.begin - at));
            out.append(edit.text);
            at = edit.end;
        }
        out.append(packet_.substr(at));
        return out;
    }

private:
    // The credits' properties, each known by its namespace.
    enum class Credit { None, Artist, Copyright };
    static Credit CreditOf(const XmlName& name)
    {
        if (name.uri != kDcUri)
            return Credit::None;
        return name.local == "creator" ? Credit::Artist : name.local == "rights" ? Credit::Copyright : Credit::None;
    }
    const std::string& NewText(Credit credit) const
    {
        return credit == Credit::Artist ? credits_.artist : credits_.copyright;
    }
    // A property of the packet that the credit replaces: one without text
    // always does, since it names nobody.
    bool Replaces(Credit credit, bool holdsText) const
    {
        return credit != Credit::None && !NewText(credit).empty() && (credits_.replace || !holdsText);
    }
    void Holds(Credit credit) { (credit == Credit::Artist ? artistHeld_ : copyrightHeld_) = true; }

    struct Element {
        size_t begin = 0;
        size_t tagEnd = 0;
        // Edits made before this element began: dropping it takes back the
        // edits inside it, so that no two edits overlap.
        size_t editsBefore = 0;
        // Whether the packet held each credit, and whether the credits were
        // placed, before this element began: dropping it takes back what it
        // held and what was placed inside it too.
        bool artistHeldBefore = false;
        bool copyrightHeldBefore = false;
        bool creditsPlacedBefore = false;
        bool drop = false;
        bool orientation = false;
        bool hasChildren = false;
        Credit credit = Credit::None;
        // Text other than blanks anywhere inside.
        bool holdsText = false;
        bool rdf = false; // rdf:RDF
        bool description = false; // rdf:Description
        // The start of its own text, for a base64 picture.
        std::string textHead;
    };

    bool Drops(XmpPropertyKind kind) const
    {
        return kind == XmpPropertyKind::Picture || (dropLocation_ && kind == XmpPropertyKind::Location);
    }

    void Fail()
    {
        failed_ = true;
        XML_StopParser(parser_, XML_FALSE);
    }

    void Start(const XML_Char* name, const XML_Char** attributes)
    {
        const size_t begin = static_cast<size_t>(XML_GetCurrentByteIndex(parser_));
        const size_t length = static_cast<size_t>(XML_GetCurrentByteCount(parser_));
        if (length == 0 || begin + length > packet_.size()) {
            Fail();
            return;
        }
        if (!open_.empty())
            open_.back().hasChildren = true;
        Element element;
        element.begin = begin;
        element.tagEnd = begin + length;
        element.editsBefore = edits_.size();
        element.artistHeldBefore = artistHeld_;
        element.copyrightHeldBefore = copyrightHeld_;
        element.creditsPlacedBefore = creditsPlaced_;
        const XmlName elementName(name);
        const XmpPropertyKind kind = KindOfXmpProperty(elementName.uri, elementName.local);
        element.drop = Drops(kind);
        element.orientation = kind == XmpPropertyKind::Orientation;
        element.credit = CreditOf(elementName);
        element.rdf = elementName.uri == kRdfUri && elementName.local == "RDF";
        element.description = elementName.uri == kRdfUri && elementName.local == "Description";
        // The credits' description says what the packet's first one is about:
        // XMP wants them all about the same resource.
        if (element.description && !about_ && !open_.empty() && open_.back().rdf) {
            about_.emplace();
            for (const XML_Char** a = attributes; *a; a += 2) {
                const XmlName attributeName(a[0]);
                if (attributeName.uri == kRdfUri && attributeName.local == "about")
                    *about_ = a[1];
            }
        }

        if (!ReadAttributes(packet_, begin, element.tagEnd, raw_)) {
            Fail();
            return;
        }
        // The parser hands over the attributes in their order, without the
        // namespace declarations; each must be the one written there.
        const XML_Char** attribute = attributes;
        for (const RawAttribute& raw : raw_) {
            if (IsNamespaceDeclaration(raw.name))
                continue;
            if (!*attribute || XmlName(attribute[0]).Qualified() != raw.name) {
                Fail();
                return;
            }
            EditAttribute(XmlName(attribute[0]), attribute[1], raw);
            attribute += 2;
        }
        if (*attribute) {
            Fail();
            return;
        }
        open_.push_back(std::move(element));
    }

    void EditAttribute(const XmlName& name, std::string_view value, const RawAttribute& raw)
    {
        const XmpPropertyKind kind = KindOfXmpProperty(name.uri, name.local);
        const Credit credit = CreditOf(name);
        if (credit != Credit::None && !Replaces(credit, HoldsText(value)))
            Holds(credit);
        if (Drops(kind) || IsBase64Picture(value) || Replaces(credit, HoldsText(value))) {
            // From the blank before it through its closing quote: what
            // follows is a blank, "/" or ">", as the parser checked.
            edits_.push_back({raw.begin, raw.valueEnd + 1, {}});
        } else if (kind == XmpPropertyKind::Orientation && !Trimmed(value).empty() && Trimmed(value) != "1") {
            edits_.push_back({raw.valueBegin, raw.valueEnd, "1"});
        }
    }

    void End()
    {
        if (open_.empty()) {
            Fail();
            return;
        }
        Element element = std::move(open_.back());
        open_.pop_back();
        const size_t at = static_cast<size_t>(XML_GetCurrentByteIndex(parser_));
        const size_t length = static_cast<size_t>(XML_GetCurrentByteCount(parser_));
        // An empty-element tag ends where it began.
        const bool empty = length == 0;
        const size_t end = empty ? element.tagEnd : at + length;
        if (end > packet_.size() || (!empty && at < element.tagEnd)) {
            Fail();
            return;
        }
        if (element.holdsText && !open_.empty())
            open_.back().holdsText = true;
        if (element.credit != Credit::None && !Replaces(element.credit, element.holdsText))
            Holds(element.credit);
        // An orientation written other than as plain text cannot be set: it goes.
        const bool drop = element.drop || IsBase64Picture(element.textHead) ||
            (element.orientation && element.hasChildren) || Replaces(element.credit, element.holdsText);
        if (drop && open_.empty()) {
            // The root itself: nothing of the packet may stay.
            Fail();
            return;
        }
        if (drop) {
            edits_.resize(element.editsBefore);
            artistHeld_ = element.artistHeldBefore;
            copyrightHeld_ = element.copyrightHeldBefore;
            creditsPlaced_ = element.creditsPlacedBefore;
            edits_.push_back({element.begin, end, {}});
        } else if (element.orientation && !empty) {
            const std::string_view text = packet_.substr(element.tagEnd, at - element.tagEnd);
            if (!Trimmed(text).empty() && Trimmed(text) != "1")
                edits_.push_back({element.tagEnd, at, "1"});
        } else if (element.rdf && !empty && !creditsPlaced_) {
            // The credits the packet does not hold go in before its end.
            creditsPlaced_ = true;
            const std::string_view artist = artistHeld_ ? std::string_view() : credits_.artist;
            const std::string_view copyright = copyrightHeld_ ? std::string_view() : credits_.copyright;
            if (!artist.empty() || !copyright.empty()) {
                insertion_ = CreditsDescription(about_.value_or(""), artist, copyright);
                edits_.push_back({at, at, insertion_});
            }
        }
    }

    void Text(const XML_Char* text, int length)
    {
        if (open_.empty() || length <= 0)
            return;
        if (HoldsText({text, static_cast<size_t>(length)}))
            open_.back().holdsText = true;
        std::string& head = open_.back().textHead;
        if (head.size() < kValueHead)
            head.append(text, std::min(static_cast<size_t>(length), kValueHead - head.size()));
        // Blanks before the value do not count towards its head.
        if (Trimmed(head).empty())
            head.clear();
    }

    static void XMLCALL OnStart(void* self, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<PacketEditor*>(self)->Start(name, attributes);
    }
    static void XMLCALL OnEnd(void* self, const XML_Char*) { static_cast<PacketEditor*>(self)->End(); }
    static void XMLCALL OnText(void* self, const XML_Char* text, int length)
    {
        static_cast<PacketEditor*>(self)->Text(text, length);
    }
    static void XMLCALL OnDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<PacketEditor*>(self)->Fail();
    }

    std::string_view packet_;
    bool dropLocation_;
    const PhotoCredits& credits_;
    bool artistHeld_ = false;
    bool copyrightHeld_ = false;
    bool creditsPlaced_ = false;
    std::optional<std::string> about_;
    std::string insertion_;
    XML_Parser parser_ = nullptr;
    bool failed_ = false;
    std::vector<Element> open_;
    std::vector<Edit> edits_;
    std::vector<RawAttribute> raw_;
};

} // namespace

std::vector<uint8_t> XmpForOutput(const uint8_t* app1, size_t length, bool dropLocation, const PhotoCredits& credits)
{
    if (!app1 || length < kXmpIdSize || std::memcmp(app1, kXmpId, kXmpIdSize) != 0)
        return {};
    std::string_view packet(reinterpret_cast<const char*>(app1) + kXmpIdSize, length - kXmpIdSize);
    // Some writers pad the block with NULs after the packet; they stay as they are.
    const size_t padding = packet.size() - std::min(packet.size(), packet.find_last_not_of('\0') + 1);
    packet.remove_suffix(padding);
    PacketEditor editor(packet, dropLocation, credits);
    if (!editor.Read())
        return {};
    const std::string edited = editor.Result();
    std::vector<uint8_t> block(app1, app1 + kXmpIdSize);
    block.insert(block.end(), edited.begin(), edited.end());
    block.insert(block.end(), padding, 0);
    return block;
}

std::vector<uint8_t> CreditsOnlyXmp(const PhotoCredits& credits)
{
    if (credits.Empty())
        return {};
    const std::string packet = std::string(kPacketBegin) +
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"" + std::string(kRdfUri) + "\">" +
        CreditsDescription("", credits.artist, credits.copyright) + "</rdf:RDF></x:xmpmeta>" + std::string(kPacketEnd);
    std::vector<uint8_t> block(kXmpId, kXmpId + kXmpIdSize);
    block.insert(block.end(), packet.begin(), packet.end());
    return block;
}

} // namespace vellumark
