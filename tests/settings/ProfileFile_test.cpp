#include "settings/ProfileFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumark {
namespace {

using test::TempDir;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

struct WriteCase {
    const char* name;
    std::string before;
    const char* key;
    const char* value;
    std::string after;
};

// Named by their case, so that the test list does not dump their bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

const std::string kBom = "\xEF\xBB\xBF";

const WriteCase kWriteCases[] = {
    {"EmptyTextGetsSection", "", "A", "1", "[TForm1]\r\nA=1\r\n"},
    {"ReplacesInPlace", "[TForm1]\r\nA=1\r\nB=2\r\n", "A", "9", "[TForm1]\r\nA=9\r\nB=2\r\n"},
    {"NamesIgnoreCase", "[tform1]\r\na=1\r\n", "A", "2", "[tform1]\r\na=2\r\n"},
    {"AppendsToLfFile", "[TForm1]\nA=1\n", "B", "2", "[TForm1]\nA=1\nB=2\r\n"},
    {"ReplacedLfLineEndsInCrLf", "[TForm1]\nA=1\nB=2\n", "A", "3", "[TForm1]\nA=3\r\nB=2\n"},
    {"AppendsBeforeBlankAndNextSection", "[TForm1]\r\nA=1\r\n\r\n[Other]\r\nX=1\r\n", "B", "2",
        "[TForm1]\r\nA=1\r\nB=2\r\n\r\n[Other]\r\nX=1\r\n"},
    {"CommentsStay", "; top\r\n[TForm1]\r\n;c=1\r\nA=1\r\n; about Other\r\n[Other]\r\n", "B", "2",
        "; top\r\n[TForm1]\r\n;c=1\r\nA=1\r\nB=2\r\n; about Other\r\n[Other]\r\n"},
    {"CommentIsNoKey", "[TForm1]\r\n;A=1\r\n", "A", "2", "[TForm1]\r\nA=2\r\n;A=1\r\n"},
    {"EmptySectionGetsKeyAfterHeader", "[TForm1]\r\n[Other]\r\n", "A", "1", "[TForm1]\r\nA=1\r\n[Other]\r\n"},
    {"MissingFinalNewlineInSection", "[TForm1]\r\nA=1", "B", "2", "[TForm1]\r\nA=1\r\nB=2\r\n"},
    {"MissingFinalNewlineBeforeNewSection", "[Other]\nX=1", "B", "2", "[Other]\nX=1\r\n[TForm1]\r\nB=2\r\n"},
    {"MissingFinalNewlineKeptElsewhere", "[TForm1]\r\nA=1\r\n[Other]\r\nX=1", "B", "2",
        "[TForm1]\r\nA=1\r\nB=2\r\n[Other]\r\nX=1"},
    {"ForeignSectionKeyUntouched", "[Other]\r\nA=1\r\n[TForm1]\r\nA=2\r\n", "A", "3",
        "[Other]\r\nA=1\r\n[TForm1]\r\nA=3\r\n"},
    {"KeptUpToEquals", "[TForm1]\r\n  A = 1  \r\n", "A", "2", "[TForm1]\r\n  A =2\r\n"},
    {"FirstOfDuplicateSections", "[TForm1]\r\nA=1\r\n[TForm1]\r\nB=1\r\n", "B", "2",
        "[TForm1]\r\nA=1\r\nB=2\r\n[TForm1]\r\nB=1\r\n"},
    {"HeaderWithBlanks", " [ TForm1 ] \r\n", "A", "1", " [ TForm1 ] \r\nA=1\r\n"},
    {"ByteOrderMarkKept", kBom + "[TForm1]\r\nA=1\r\n", "A", "2", kBom + "[TForm1]\r\nA=2\r\n"},
    {"BlanksTrimmed", "", "A", " \t x y \t", "[TForm1]\r\nA=x y\r\n"},
    {"EmptyValue", "[TForm1]\r\nA=1\r\n", "A", "", "[TForm1]\r\nA=\r\n"},
    {"SingleQuotedWrapped", "", "A", "'x'", "[TForm1]\r\nA=\"'x'\"\r\n"},
    {"DoubleQuotedWrapped", "", "A", "\"x\"", "[TForm1]\r\nA=\"\"x\"\"\r\n"},
    {"HalfQuotedAsIs", "", "A", "\"x'", "[TForm1]\r\nA=\"x'\r\n"},
    {"LineBreakInsideBecomesBlank", "", "A", "a\r\n[Other]\nb", "[TForm1]\r\nA=a  [Other] b\r\n"},
    {"GarbageKept", std::string("\x00\xff\x01garbage", 10), "A", "1",
        std::string("\x00\xff\x01garbage", 10) + "\r\n[TForm1]\r\nA=1\r\n"},
};

class ProfileWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyTheKey)
{
    const WriteCase& c = GetParam();
    ProfileText text(c.before);
    text.WriteString("TForm1", c.key, c.value);
    EXPECT_EQ(text.Bytes(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWrite, testing::ValuesIn(kWriteCases), [](const auto& info) { return std::string(info.param.name); });

struct ReadCase {
    const char* name;
    std::string file;
    const char* key;
    const char* defaultValue;
    std::string expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

const ReadCase kReadCases[] = {
    {"Plain", "[TForm1]\r\nA=1\r\n", "A", "d", "1"},
    {"LfLines", "[TForm1]\nA=1\nB=2", "B", "d", "2"},
    {"NamesIgnoreCase", "[TFORM1]\r\nedit1_TEXT=x\r\n", "Edit1_Text", "d", "x"},
    {"MissingKey", "[TForm1]\r\nA=1\r\n", "B", "d", "d"},
    {"MissingSection", "[Other]\r\nA=1\r\n", "A", "d", "d"},
    {"DefaultDecodedToo", "", "A", " 'q' ", "q"},
    {"OtherSectionNotLooked", "[TForm1]\r\nB=1\r\n[Other]\r\nA=1\r\n", "A", "d", "d"},
    {"FirstKeyCounts", "[TForm1]\r\nA=1\r\nA=2\r\n", "A", "d", "1"},
    {"FirstSectionCounts", "[TForm1]\r\nA=1\r\n[TForm1]\r\nB=2\r\n", "B", "d", "d"},
    {"CommentNoKey", "[TForm1]\r\n;A=1\r\n", "A", "d", "d"},
    {"BlanksAround", "[TForm1]\r\nA =  \t x y \t \r\n", "A", "d", "x y"},
    {"DoubleQuotesRemoved", "[TForm1]\r\nA=\"  x  \"\r\n", "A", "d", "x"},
    {"SingleQuotesRemoved", "[TForm1]\r\nA='x'\r\n", "A", "d", "x"},
    {"OnePairOnly", "[TForm1]\r\nA=\"'x'\"\r\n", "A", "d", "'x'"},
    {"MismatchedQuotesKept", "[TForm1]\r\nA=\"x'\r\n", "A", "d", "\"x'"},
    {"LoneQuoteKept", "[TForm1]\r\nA=\"\r\n", "A", "d", "\""},
    {"EqualsInValue", "[TForm1]\r\nA=b=c\r\n", "A", "d", "b=c"},
    {"EmptyValue", "[TForm1]\r\nA=\r\n", "A", "d", ""},
    {"HeaderWithoutBracket", "[TForm1\r\nA=1\r\n", "A", "d", "1"},
    {"ByteOrderMark", kBom + "[TForm1]\r\nA=1\r\n", "A", "d", "1"},
    {"CutAt2047", "[TForm1]\r\nA=" + std::string(3000, 'a') + "\r\n", "A", "d", std::string(2047, 'a')},
    {"CutAt2047Characters",
        "[TForm1]\r\nA=" +
            [] {
                std::string s;
                for (int i = 0; i < 3000; ++i)
                    s += "\xC3\xA9";
                return s;
            }() +
            "\r\n",
        "A", "d",
        [] {
            std::string s;
            for (int i = 0; i < 2047; ++i)
                s += "\xC3\xA9";
            return s;
        }()},
};

class ProfileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, FindsTheValue)
{
    const ReadCase& c = GetParam();
    EXPECT_EQ(ProfileText(c.file).ReadString("TForm1", c.key, c.defaultValue), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead, testing::ValuesIn(kReadCases), [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileValue, WrittenValuesComeBack)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Vellumark", "Vellumark"},
        {"  spaced  ", "spaced"},
        {"'single'", "'single'"},
        {"\"double\"", "\"double\""},
        {"\"", "\""},
        {"", ""},
    };
    for (const auto& [written, read] : cases) {
        ProfileText text;
        text.WriteString("TForm1", "A", written);
        EXPECT_EQ(text.ReadString("TForm1", "A", "d"), read) << written;
    }
}

class ProfileFileOnDisk : public testing::Test {
protected:
    TempDir dir;
    std::string path = dir.File("config/Vellumark.ini");
};

TEST_F(ProfileFileOnDisk, WritingCreatesFolderAndFile)
{
    WriteProfileString(path, "TForm1", "A", "1");
    WriteProfileString(path, "TForm1", "B", "2");
    EXPECT_EQ(ReadText(path), "[TForm1]\r\nA=1\r\nB=2\r\n");
    EXPECT_EQ(ReadProfileString(path, "tform1", "b", "d"), "2");
    struct stat st {};
    ASSERT_EQ(stat(dir.File("config").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A save killed where the folder takes no unnamed files leaves a hidden
// temporary; the next save removes it.
TEST_F(ProfileFileOnDisk, SaveRemovesStaleTemporaries)
{
    ASSERT_EQ(mkdir(dir.File("config").c_str(), 0700), 0);
    const std::string stale = dir.File("config/.Vellumark.ini.vellumark-Ab12Cd");
    WriteText(stale, "[TForm1]\r\n");
    WriteProfileString(path, "TForm1", "A", "1");
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_EQ(ReadText(path), "[TForm1]\r\nA=1\r\n");
}

TEST_F(ProfileFileOnDisk, UnwritableFileReportedAndKept)
{
    WriteProfileString(path, "TForm1", "A", "1");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    try {
        WriteProfileString(path, "TForm1", "A", "2");
        FAIL() << "no failure";
    } catch (const EProfileWriteError& e) {
        EXPECT_STREQ(e.what(), "Unable to write to Vellumark.ini");
    }
    EXPECT_EQ(ReadText(path), "[TForm1]\r\nA=1\r\n");
}

TEST_F(ProfileFileOnDisk, UnwritableFolderReported)
{
    WriteProfileString(path, "TForm1", "A", "1");
    ASSERT_EQ(chmod(dir.File("config").c_str(), 0555), 0);
    EXPECT_THROW(WriteProfileString(path, "TForm1", "A", "2"), EProfileWriteError);
    EXPECT_EQ(ReadText(path), "[TForm1]\r\nA=1\r\n");
}

TEST_F(ProfileFileOnDisk, FolderInPlaceOfFile)
{
    ASSERT_EQ(mkdir(dir.File("config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    EXPECT_FALSE(ProfileSection::Load(path, "TForm1").Found());
    EXPECT_EQ(ReadProfileString(path, "TForm1", "A", "d"), "d");
    EXPECT_THROW(WriteProfileString(path, "TForm1", "A", "1"), EProfileWriteError);
}

// A user may keep the settings file elsewhere behind a link: it stays linked.
TEST_F(ProfileFileOnDisk, LinkedFileIsWrittenThroughItsLink)
{
    ASSERT_EQ(mkdir(dir.File("config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.File("dotfiles").c_str(), 0700), 0);
    WriteProfileString(dir.File("dotfiles/Vellumark.ini"), "TForm1", "A", "1");
    std::filesystem::create_symlink("../dotfiles/Vellumark.ini", path);
    WriteProfileString(path, "TForm1", "A", "2");
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadText(dir.File("dotfiles/Vellumark.ini")), "[TForm1]\r\nA=2\r\n");
}

TEST_F(ProfileFileOnDisk, PipeNeverBlocks)
{
    ASSERT_EQ(mkdir(dir.File("config").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(ReadProfileString(path, "TForm1", "A", "d"), "d");
    EXPECT_THROW(WriteProfileString(path, "TForm1", "A", "1"), EProfileWriteError);
}

TEST_F(ProfileFileOnDisk, MissingFileGivesDefaults)
{
    EXPECT_FALSE(ProfileSection::Load(path, "TForm1").Found());
    EXPECT_EQ(ReadProfileString(path, "TForm1", "A", "d"), "d");
}

TEST_F(ProfileFileOnDisk, HugeLinesBeforeTheSection)
{
    ASSERT_EQ(mkdir(dir.File("config").c_str(), 0700), 0);
    // One 12 MB line of binary garbage without a line end, then the section.
    std::string bytes(12 << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13 | 1);
    for (char& c : bytes)
        if (c == '\n')
            c = 'x';
    bytes += "\n[TForm1]\nA=1\n";
    WriteText(path, bytes);
    EXPECT_EQ(ReadProfileString(path, "TForm1", "A", "d"), "1");
    WriteProfileString(path, "TForm1", "A", "2");
    EXPECT_EQ(ReadText(path), bytes.substr(0, bytes.size() - 2) + "2\r\n");
}

// A header line too long to be looked at is no header for a restore, so a
// save must not write its keys there either: they would never come back.
TEST(ProfileWrite, OverlongHeaderIsNoSection)
{
    const std::string overlong = "[TForm1]" + std::string(70000, 'x') + "\r\nA=1\r\n";
    ProfileText text(overlong);
    text.WriteString("TForm1", "B", "2");
    EXPECT_EQ(text.Bytes(), overlong + "[TForm1]\r\nB=2\r\n");
    EXPECT_EQ(text.ReadString("TForm1", "B", "d"), "2");
}

// Lines longer than a line is kept read inside the section as the whole
// line would: the first 2047 characters, the quotes told by the real last
// character, blanks trimmed however long their run, a key found after a
// long run of blanks.
TEST(ProfileRead, LineLongerThanTheCapReadsAsTheWholeLine)
{
    const size_t over = kMaxProfileLineBytes + 5000;
    const std::string blanks(over, ' ');
    std::string accents;
    while (accents.size() < over)
        accents += "\xC3\xA9";
    const std::pair<const char*, std::string> cases[] = {
        {"plain", std::string(over, 'a')},
        {"quoted", "\"" + std::string(over, 'b') + "\""},
        {"opening quote alone", "'" + std::string(over, 'c')},
        {"blanks after the quote", "\"" + blanks + "text" + std::string(over, 'd') + "\""},
        {"blanks before the closing quote", "'abc" + blanks + "'"},
        {"blanks inside", "x" + blanks + "y"},
        {"blanks at the end", "z" + blanks + "\t\t"},
        {"tabs and controls", std::string(over, '\t') + "e" + std::string(over, '\x01') + "f"},
        {"two-byte characters", accents},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        const std::string expected = DecodeProfileValue(TrimBlanks(value));
        const std::string file = "[TForm1]\r\nA=" + value + "\r\n" + blanks + "B" + blanks + "=" + value + "\r\n";
        const ProfileSection section = ProfileSection::Parse(file, "TForm1");
        EXPECT_EQ(section.ReadString("A", "?"), expected);
        EXPECT_EQ(section.ReadString("B", "?"), expected);
    }
}

// Only the first kMaxProfileFileBytes of a file are read, at start and for a
// file of choices alike, so a sparse file of gigabytes costs nothing.
TEST_F(ProfileFileOnDisk, ReadingStopsAtTheFileCap)
{
    ASSERT_EQ(mkdir(dir.File("config").c_str(), 0700), 0);
    WriteText(path, "[TForm1]\r\nA=1\r\n");
    ASSERT_EQ(truncate(path.c_str(), kMaxProfileFileBytes), 0);
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << "\r\nB=2\r\n";
    }
    const ProfileSection section = ProfileSection::Load(path, "TForm1");
    EXPECT_EQ(section.ReadString("A", "d"), "1");
    EXPECT_FALSE(section.HasKey("B"));
}

// A save could not keep what a restore does not read: a file over the cap is
// reported and left as it is, and no save makes a file grow past the cap.
TEST_F(ProfileFileOnDisk, FileOverTheCapIsNotWritten)
{
    ASSERT_EQ(mkdir(dir.File("config").c_str(), 0700), 0);
    WriteText(path, "[TForm1]\r\nA=1\r\n");
    ASSERT_EQ(truncate(path.c_str(), kMaxProfileFileBytes + 1), 0);
    EXPECT_THROW(WriteProfileString(path, "TForm1", "A", "2"), EProfileWriteError);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(static_cast<size_t>(st.st_size), kMaxProfileFileBytes + 1);
    EXPECT_EQ(ReadProfileString(path, "TForm1", "A", "d"), "1");

    ProfileText grown(std::string(kMaxProfileFileBytes - 4, ';'));
    grown.WriteString("TForm1", "A", "2");
    EXPECT_THROW(grown.Save(dir.File("config/grown.ini")), EProfileWriteError);
    EXPECT_FALSE(std::filesystem::exists(dir.File("config/grown.ini")));
}

TEST_F(ProfileFileOnDisk, ReadingStopsAfterTheSection)
{
    ASSERT_EQ(mkdir(dir.File("config").c_str(), 0700), 0);
    std::string bytes = "[TForm1]\r\nA=1\r\n[Other]\r\n";
    bytes.append(size_t(16) << 20, 'x');
    WriteText(path, bytes);
    const ProfileSection section = ProfileSection::Load(path, "TForm1");
    EXPECT_TRUE(section.Found());
    EXPECT_TRUE(section.HasKey("a"));
    EXPECT_EQ(section.ReadString("A", "d"), "1");
}

TEST(ProfileFilePath, FollowsXdgConfigHome)
{
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string xdg = savedXdg ? savedXdg : "";
    const std::string home = savedHome ? savedHome : "";

    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(ProfileFilePath("Vellumark.ini"), "/cfg/Vellumark.ini");
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(ProfileFilePath("Vellumark.ini"), "/home/someone/.config/Vellumark.ini");
    setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    EXPECT_EQ(ProfileFilePath("Vellumark.ini"), "/home/someone/.config/Vellumark.ini");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ProfileFilePath("Vellumark.ini"), "/home/someone/.config/Vellumark.ini");

    savedXdg ? setenv("XDG_CONFIG_HOME", xdg.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

} // namespace
} // namespace vellumark
