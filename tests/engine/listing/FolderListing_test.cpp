/*
 * Drives FolderListing against real files in a temporary folder and checks which names it lists,
 * in what order, and how folder, mask, selection, focus and the process's current directory move
 * together. ListingTest enters that folder and counts how often the entries-changed callback runs;
 * the fixtures derived from it add folders or a tree with links. A listing starts in the current
 * directory, so files and directory have to be in place before MakeListing. Checks that depend on
 * permission bits run in a forked child and come back as text through a pipe, because a test
 * failure recorded in the child would be lost.
 */
#include "base/Errors.h"
#include "engine/listing/FolderListing.h"
#include "engine/listing/NameCollation.h"
#include "tests/engine/LocaleGuard.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vellumark;
using namespace vellumark::test;
namespace fs = std::filesystem;

namespace {

void Touch(const fs::path& path)
{
    // Creates an empty file, or empties an existing one. The throw stops a test whose files could
    // not be set up.
    std::ofstream out(path, std::ios::binary);
    if (!out)
        throw std::runtime_error("cannot create " + path.string());
}

std::vector<std::string> Names(const FolderListing& listing)
{
    std::vector<std::string> names;
    for (int i = 0; i < listing.Count(); ++i)
        names.push_back(listing.Name(i));
    return names;
}

std::string CurrentDir() { return fs::current_path().string(); }

// The message of the exception the call raises, "" when it raises none.
template <typename Call> std::string FailureOf(Call call)
{
    // Catches the program's own Exception type; another kind passes through and fails the test. An
    // exception with an empty message would look the same as none.
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

const std::string kNoUnprivilegedUser = "(no unprivileged user)";

// What work returns, run in a child process that is the user nobody when the
// tests run as root, whom permission bits do not bind.
std::string InChildWithoutPrivileges(const std::function<std::string()>& work)
{
    int fds[2];
    // A failed pipe reports the same text as a failed change of user, so the caller skips instead
    // of failing.
    if (pipe(fds) != 0)
        return kNoUnprivilegedUser;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string report;
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. When the tests do not run as root, the first condition is false and work runs as
        // the current user.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
            report = kNoUnprivilegedUser;
        } else {
            try {
                report = work();
            } catch (const std::exception& e) {
                report = std::string("unexpected: ") + e.what();
            }
        }
        (void)!write(fds[1], report.data(), report.size());
        // Ends the child without running destructors or exit handlers. A normal return would carry
        // on with the test run in the child and delete the parent's temporary folder.
        _exit(0);
    }
    // The parent must close its own write end, or read would wait forever for an end of input.
    close(fds[1]);
    std::string report;
    char buffer[4096];
    // Reads to the end before waiting for the child. The other way round, a report larger than the
    // pipe's buffer would leave both processes waiting for each other.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return report;
}

// A listing made in a fresh folder, with the current directory restored after.
class ListingTest : public ::testing::Test {
protected:
    // Members are built in the order declared, so dir exists before root is taken from it and
    // guard before the directory changes. They go in reverse, guard before dir. The path is made
    // canonical because the current directory is reported with links resolved, and tests compare
    // the two as text.
    ListingTest() : locale("en_US.UTF-8"), root(fs::canonical(dir.Path()).string()) { fs::current_path(root); }

    FolderListing MakeListing(const std::string& mask = "*.jpg")
    {
        FolderListing listing(host, mask);
        // Set before the first Reread, so rereads is 1 when a test gets its listing. The callback
        // holds the fixture and not the local listing, which is returned.
        listing.SetEntriesChangedCallback([this] { ++rereads; });
        listing.Reread();
        return listing;
    }

    std::string At(const std::string& relative) const { return root + "/" + relative; }

    LocaleGuard locale;
    TempDir dir;
    CurrentDirGuard guard;
    std::string root;
    FakeHost host;
    int rereads = 0;
};

} // namespace

TEST_F(ListingTest, StartsInTheCurrentDirectoryAndListsInCaseInsensitiveOrder)
{
    for (const char* name : {"b.jpg", "A.JPG", "c.Jpg", "notes.txt", "a.jpg"})
        Touch(At(name));
    FolderListing listing = MakeListing();
    EXPECT_EQ(listing.Folder(), root);
    EXPECT_EQ(listing.Mask(), "*.jpg");
    // A.JPG and a.jpg are equal without regard to case, yet their order is fixed: the capital
    // comes first. notes.txt does not match.
    EXPECT_EQ(Names(listing), (std::vector<std::string> {"A.JPG", "a.jpg", "b.jpg", "c.Jpg"}));
    EXPECT_EQ(rereads, 1);
}

// The expected order is not byte order: the accented name comes before f, although its first byte
// is larger. The name that is not UTF-8 is kept as it is and comes last. The mask's capital
// letter, bytes D0 90, has to match the small one, D0 B0. The literals with an a after A9 are
// split because a hex escape would take that a as a further digit.
TEST_F(ListingTest, ListsAndMatchesNamesOfEveryScriptWithoutRegardToCase)
{
    // Cyrillic в, Б, аб; éa and f; a name that is not UTF-8.
    for (const char* name : {"\xD0\xB2.jpg", "\xD0\x91.jpg", "\xD0\xB0\xD0\xB1.JPG", "f.jpg",
             "\xC3\xA9"
             "a.jpg",
             "\xFF.jpg"})
        Touch(At(name));
    FolderListing listing = MakeListing();
    EXPECT_EQ(Names(listing),
        (std::vector<std::string> {"\xC3\xA9"
                                   "a.jpg",
            "f.jpg", "\xD0\xB0\xD0\xB1.JPG", "\xD0\x91.jpg", "\xD0\xB2.jpg", "\xFF.jpg"}));
    listing.SetMask("\xD0\x90*.jpg"); // Cyrillic capital А
    EXPECT_EQ(Names(listing), std::vector<std::string> {"\xD0\xB0\xD0\xB1.JPG"});
}

TEST_F(ListingTest, ListsRegularFilesOnly)
{
    Touch(At("plain.jpg"));
    Touch(At("readonly.jpg"));
    fs::permissions(At("readonly.jpg"), fs::perms::owner_read);
    Touch(At(".hidden.jpg"));
    fs::create_directory(At("folder.jpg"));
    fs::create_directory(At(".hiddenfolder"));
    Touch(At(".hiddenfolder/inside.jpg"));
    fs::create_symlink("plain.jpg", At("link.jpg"));
    fs::create_symlink("folder.jpg", At("linkfolder.jpg"));
    fs::create_symlink("missing.jpg", At("dangling.jpg"));
    // Opening a pipe for reading waits for a writer, so a listing that opened its candidates would
    // hang here.
    ASSERT_EQ(::mkfifo(At("pipe.jpg").c_str(), 0600), 0);
    FolderListing listing = MakeListing();
    EXPECT_EQ(Names(listing), (std::vector<std::string> {"link.jpg", "plain.jpg", "readonly.jpg"}));
}

TEST_F(ListingTest, FileMatchingTwoPatternsIsListedTwice)
{
    Touch(At("a.jpg"));
    Touch(At("README"));
    FolderListing listing = MakeListing("*.jpg;*.JPG");
    // Matching ignores case, so both patterns take a.jpg and each adds its own entry.
    EXPECT_EQ(Names(listing), (std::vector<std::string> {"a.jpg", "a.jpg"}));
    listing.SetMask("*.*");
    // The pattern *.* also takes README, which has no dot.
    EXPECT_EQ(Names(listing), (std::vector<std::string> {"a.jpg", "README"}));
    EXPECT_EQ(rereads, 2);
    listing.SetMask("*.*"); // unchanged: no re-read
    EXPECT_EQ(rereads, 2);
}

TEST_F(ListingTest, ListsHostileNamesAsStored)
{
    // The names hold shell and pattern characters, a line break and bytes that are not UTF-8. The
    // last has 251 + 4 = 255 bytes, the longest name common Linux file systems allow.
    const std::vector<std::string> hostile = {
        "with space.jpg",
        "quote'\"s.jpg",
        "-leading.jpg",
        "new\nline.jpg",
        "#hash.jpg",
        "what?.jpg",
        "star*.jpg",
        "\xFF\xFE.jpg",
        std::string(251, 'x') + ".jpg",
    };
    for (const std::string& name : hostile)
        Touch(At(name));
    FolderListing listing = MakeListing();
    // Sorted with the program's own NameLess, so this checks that names arrive complete and
    // unchanged; the order itself is pinned by the literal lists above.
    std::vector<std::string> expected = hostile;
    std::sort(
        expected.begin(), expected.end(), [](const std::string& a, const std::string& b) { return NameLess(a, b); });
    EXPECT_EQ(Names(listing), expected);

    // Each name also works as a typed file path: it lists just that file.
    for (const std::string& name : {std::string("new\nline.jpg"), std::string("-leading.jpg"), hostile.back()}) {
        listing.SetFolder(At(name));
        EXPECT_EQ(Names(listing), std::vector<std::string> {name});
        listing.SetSelected(0, true);
        EXPECT_EQ(listing.SelectedPath(), At(name));
    }
}

TEST_F(ListingTest, SelectionAndFocusAreResetByEveryReread)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        Touch(At(name));
    FolderListing listing = MakeListing();
    EXPECT_EQ(listing.SelectedPath(), "");
    listing.SetSelected(2, true);
    listing.SetSelected(0, true);
    // Selecting an entry twice counts once, so the total below is 2.
    listing.SetSelected(0, true);
    listing.SetFocusIndex(1);
    EXPECT_EQ(listing.SelectedCount(), 2);
    // SelectedPath needs the focus entry itself to be selected: entries 0 and 2 are, but the focus
    // is on 1.
    EXPECT_EQ(listing.SelectedPath(), ""); // the focus entry is not selected
    listing.SetFocusIndex(2);
    EXPECT_EQ(listing.SelectedPath(), At("c.jpg"));
    listing.ClearSelection();
    EXPECT_EQ(listing.SelectedCount(), 0);
    EXPECT_FALSE(listing.Selected(2));

    listing.SetSelected(1, true);
    listing.SetFocusIndex(1);
    listing.Reread();
    EXPECT_EQ(listing.SelectedCount(), 0);
    EXPECT_EQ(listing.FocusIndex(), 0);
}

// A re-read that names a focus entry (the run's last file) puts the focus
// there when the name is listed; the selection is empty all the same.
TEST_F(ListingTest, RereadCanKeepTheFocusOnANamedEntry)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        Touch(At(name));
    FolderListing listing = MakeListing();
    listing.SetSelected(0, true);
    // Sorts between b.jpg and c.jpg, so c.jpg moves from position 2 to 3 and a focus kept by
    // number would land on the wrong file.
    Touch(At("b_New.jpg"));
    int focusHeard = -1;
    listing.SetEntriesChangedCallback([&] { focusHeard = listing.FocusIndex(); });
    listing.Reread("c.jpg");
    EXPECT_EQ(listing.FocusIndex(), 3);
    EXPECT_EQ(focusHeard, 3); // the list hears of it with the focus in place
    EXPECT_EQ(listing.SelectedCount(), 0);
    listing.Reread("gone.jpg");
    EXPECT_EQ(listing.FocusIndex(), 0);
    listing.Reread("");
    EXPECT_EQ(listing.FocusIndex(), 0);
}

TEST_F(ListingTest, PositionsWithoutEntryFail)
{
    Touch(At("a.jpg"));
    FolderListing listing = MakeListing();
    EXPECT_EQ(FailureOf([&] { listing.Name(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(FailureOf([&] { listing.Name(1); }), "List index out of bounds (1)");
    EXPECT_EQ(FailureOf([&] { listing.Selected(1); }), "List index out of bounds (1)");
    EXPECT_EQ(FailureOf([&] { listing.SetSelected(-1, true); }), "List index out of bounds (-1)");
    EXPECT_EQ(FailureOf([&] { listing.SetFocusIndex(5); }), "List index out of bounds (5)");
    EXPECT_THROW(listing.Name(7), EListError);

    listing.SetMask("*.png");
    EXPECT_EQ(listing.Count(), 0);
    // An empty list still reports focus 0, so the index alone does not prove that there is an
    // entry. Name fails on it, while SelectedPath gives an empty text.
    EXPECT_EQ(listing.FocusIndex(), 0);
    EXPECT_EQ(FailureOf([&] { listing.Name(listing.FocusIndex()); }), "List index out of bounds (0)");
    EXPECT_EQ(listing.SelectedPath(), "");
}

// A tree of folders with files, listed from Sub.
class SetFolderTest : public ListingTest {
protected:
    SetFolderTest()
    {
        fs::create_directories(At("Sub/Deep"));
        for (const char* name : {"r1.jpg", "r2.JPG", "notes.txt", "Sub/s.jpg", "Sub/Deep/d.jpg"})
            Touch(At(name));
        // Runs after the base constructor has entered root, so listings made in these tests start
        // in Sub, where s.jpg is the one match.
        fs::current_path(At("Sub"));
    }
};

TEST_F(SetFolderTest, FolderTextsListTheirFolderAndEnterIt)
{
    struct Case {
        std::string text;
        std::string folder;
        std::string mask;
        std::vector<std::string> names;
    };
    const std::vector<std::string> rootJpegs = {"r1.jpg", "r2.JPG"};
    const std::vector<Case> cases = {
        {root, root, "*.jpg", rootJpegs},
        {root + "/", root, "*.jpg", rootJpegs},
        {root + "//", root, "*.jpg", rootJpegs},
        {"Deep", At("Sub/Deep"), "*.jpg", {"d.jpg"}},
        {"Deep/", At("Sub/Deep"), "*.jpg", {"d.jpg"}},
        {"[Deep]", At("Sub/Deep"), "*.jpg", {"d.jpg"}},
        {"..", root, "*.jpg", rootJpegs},
        {"../Sub/./Deep/..", At("Sub"), "*.jpg", {"s.jpg"}},
        {root + "/*.*", root, "*.*", {"notes.txt", "r1.jpg", "r2.JPG"}},
        {"../*.TXT", root, "*.TXT", {"notes.txt"}},
    };
    for (const Case& c : cases) {
        // SetFolder changes the directory of the whole process, so each case has to go back to Sub
        // before relative texts mean the same again.
        fs::current_path(At("Sub"));
        FolderListing listing = MakeListing();
        listing.SetFolder(c.text);
        EXPECT_EQ(listing.Folder(), c.folder) << c.text;
        EXPECT_EQ(listing.Mask(), c.mask) << c.text;
        EXPECT_EQ(Names(listing), c.names) << c.text;
        EXPECT_EQ(CurrentDir(), listing.Folder()) << c.text;
    }
}

TEST_F(SetFolderTest, MaskStaysUntilChangedAgain)
{
    FolderListing listing = MakeListing();
    listing.SetFolder(root + "/*.*");
    listing.SetFolder("Sub");
    EXPECT_EQ(listing.Folder(), At("Sub"));
    EXPECT_EQ(listing.Mask(), "*.*");
    EXPECT_EQ(Names(listing), std::vector<std::string> {"s.jpg"}); // the folder Deep is not listed
}

TEST_F(SetFolderTest, RootFolderHasItsSlash)
{
    FolderListing listing = MakeListing();
    listing.SetFolder("/");
    EXPECT_EQ(listing.Folder(), "/");
    EXPECT_EQ(CurrentDir(), "/");
}

TEST_F(SetFolderTest, SameFolderSpeltDifferentlyIsNotRelisted)
{
    FolderListing listing = MakeListing();
    // The selection serves as a marker: a re-read would clear it, even one that found the same
    // names.
    listing.SetSelected(0, true);
    for (const std::string& text : {At("Sub/"), std::string("."), std::string("Deep/.."), std::string("[.]")})
        listing.SetFolder(text);
    EXPECT_EQ(rereads, 1);
    EXPECT_EQ(listing.SelectedCount(), 1);
    EXPECT_EQ(listing.Folder(), At("Sub"));
    EXPECT_EQ(CurrentDir(), At("Sub"));
}

TEST_F(SetFolderTest, FoldersDifferingInCaseAreDifferentFolders)
{
    // Needs a file system that tells case apart, since Sub already exists next to it.
    fs::create_directory(At("sub"));
    Touch(At("sub/lower.jpg"));
    FolderListing listing = MakeListing();
    listing.SetFolder(At("sub"));
    EXPECT_EQ(listing.Folder(), At("sub"));
    EXPECT_EQ(Names(listing), std::vector<std::string> {"lower.jpg"});
}

TEST_F(SetFolderTest, ExistingFileListsOnlyItAndTakesTheFocus)
{
    Touch(At("R1.jpg")); // differs from r1.jpg in case only
    FolderListing listing = MakeListing();
    listing.SetFolder(At("r1.jpg"));
    EXPECT_EQ(listing.Folder(), root);
    EXPECT_EQ(listing.Mask(), "r1.jpg");
    // The mask matches without regard to case; the focus takes the exact name.
    EXPECT_EQ(Names(listing), (std::vector<std::string> {"R1.jpg", "r1.jpg"}));
    // Ignoring case, the mask r1.jpg takes both files, and the capital sorts first at 0. The focus
    // must therefore be found by exact name, at position 1.
    EXPECT_EQ(listing.FocusIndex(), 1);
    EXPECT_EQ(listing.SelectedCount(), 0);
    EXPECT_EQ(listing.SelectedPath(), "");
    EXPECT_EQ(CurrentDir(), root);

    // A bare name is resolved in the listed folder.
    listing.SetFolder("r2.JPG");
    EXPECT_EQ(listing.Mask(), "r2.JPG");
    EXPECT_EQ(Names(listing), std::vector<std::string> {"r2.JPG"});
    EXPECT_EQ(listing.FocusIndex(), 0);
}

TEST_F(SetFolderTest, SelectedFileOnlyTakesTheFocus)
{
    FolderListing listing = MakeListing();
    listing.SetFolder(root);
    listing.SetSelected(1, true);
    listing.SetFocusIndex(0);
    // The path typed is an entry already selected, so the listing keeps its mask and moves the
    // focus from 0 to 1. The two re-reads are those of MakeListing and SetFolder(root).
    listing.SetFolder(At("r2.JPG"));
    EXPECT_EQ(listing.Mask(), "*.jpg");
    EXPECT_EQ(listing.FocusIndex(), 1);
    EXPECT_EQ(listing.SelectedPath(), At("r2.JPG"));
    EXPECT_EQ(rereads, 2);
}

// A file's name as the mask lists only that file; in the next folder listed
// the mask is the one it replaced.
TEST_F(SetFolderTest, FileNameMaskLastsForItsFolderOnly)
{
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        std::string mask;
        std::vector<std::string> names;
    };
    // What comes back is the last real pattern, not the previous mask: after r1.jpg and then
    // r2.JPG, entering Sub/Deep restores *.jpg and not r1.jpg. Choosing root again after r1.jpg is
    // no change of folder, so the file name stays. A failed text in between must not use up the
    // remembered pattern.
    const std::vector<Case> cases = {
        {"another folder after a file", {At("r1.jpg"), "Sub"}, "*.jpg", {"s.jpg"}},
        {"two files, then a folder", {At("r1.jpg"), At("r2.JPG"), At("Sub/Deep")}, "*.jpg", {"d.jpg"}},
        {"the file's own folder keeps it", {At("r1.jpg"), root}, "r1.jpg", {"r1.jpg"}},
        {"a file in another folder, then a third", {At("r1.jpg"), At("Sub/s.jpg"), root}, "*.jpg",
            {"r1.jpg", "r2.JPG"}},
        {"a pattern replaces it for good", {At("r1.jpg"), At("*.TXT"), "Sub"}, "*.TXT", {}},
        {"a failure changes nothing", {At("r1.jpg"), "/no/such/folder", "Sub"}, "*.jpg", {"s.jpg"}},
        {"the earlier pattern comes back", {"../*.*", At("r1.jpg"), "Sub"}, "*.*", {"s.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::current_path(At("Sub"));
        FolderListing listing = MakeListing();
        for (const std::string& text : c.texts) {
            // One case holds a folder that does not exist; its failure is passed over so that the
            // next text is still tried.
            try {
                listing.SetFolder(text);
            } catch (const EInOutError&) {
            }
        }
        EXPECT_EQ(listing.Mask(), c.mask);
        EXPECT_EQ(Names(listing), c.names);
    }
}

TEST_F(SetFolderTest, EmptyTextAndTheSelectedPathDoNothing)
{
    FolderListing listing = MakeListing();
    listing.SetSelected(0, true);
    listing.SetFolder("");
    // Entry 0 is selected and has the focus, so this is already the selected path. Otherwise,
    // naming a file would make it the mask and re-read.
    listing.SetFolder(At("Sub/s.jpg"));
    EXPECT_EQ(rereads, 1);
    EXPECT_EQ(listing.Mask(), "*.jpg");
    EXPECT_EQ(listing.SelectedPath(), At("Sub/s.jpg"));
}

TEST_F(SetFolderTest, FailuresLeaveTheListingAsItWas)
{
    struct Case {
        std::string text;
        std::string message;
    };
    // A missing part gives one message, a path leading through the file s.jpg another. Empty
    // brackets fail, unlike an empty text, which does nothing. The length 8 counts Deep, the zero
    // byte and three more characters; without it the string would end at the zero byte and name a
    // real folder. A name of 300 bytes exceeds the limit of 255, which Linux reports as error 36.
    const std::vector<Case> cases = {
        {"/no/such/folder", "File not found"},
        {"/no/such/folder/*.jpg", "File not found"},
        {"missing", "File not found"},
        {"Deep/missing.jpg", "File not found"},
        {"[missing]", "File not found"},
        {"[]", "File not found"},
        {"s.jpg/x", "Invalid filename"},
        {"s.jpg/*.jpg", "Invalid filename"},
        {std::string("Deep\0/..", 8), "Invalid filename"},
        {root + "/" + std::string(300, 'n'), "I/O error 36"},
    };
    FolderListing listing = MakeListing();
    listing.SetSelected(0, true);
    for (const Case& c : cases) {
        EXPECT_EQ(FailureOf([&] { listing.SetFolder(c.text); }), c.message) << c.text;
        EXPECT_EQ(listing.Folder(), At("Sub"));
        EXPECT_EQ(listing.Mask(), "*.jpg");
        EXPECT_EQ(Names(listing), std::vector<std::string> {"s.jpg"});
        EXPECT_EQ(listing.SelectedCount(), 1);
        EXPECT_EQ(CurrentDir(), At("Sub"));
    }
    EXPECT_EQ(rereads, 1);
}

// A folder that may not be entered or read fails with the table's message,
// naming the folder, and leaves the listing. Permissions bind no superuser,
// so a test run as root checks them as the user nobody, in a child.
TEST_F(SetFolderTest, UnreadableFolderFailsNamingItAndLeavesTheListing)
{
    fs::create_directory(At("Closed"));
    fs::create_directory(At("Blind"));
    // The child may run as a different user, who has to be able to pass through the temporary
    // folder to reach anything in it.
    fs::permissions(root,
        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
            fs::perms::others_exec);
    fs::permissions(At("Closed"), fs::perms::none);
    // Can be entered, not read.
    fs::permissions(At("Blind"), fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    const std::vector<std::string> texts = {"../Closed", "../Blind", At("Closed"), At("Sub/../Blind/")};
    const std::string report = InChildWithoutPrivileges([&] {
        std::string lines;
        FolderListing listing = MakeListing();
        for (const std::string& text : texts) {
            // One line for each text: message, folder, number of entries, current directory. The
            // last three must stay at Sub, 1 and Sub, and the message names the resolved path, so
            // Sub/../Blind/ reads as Blind.
            lines += FailureOf([&] { listing.SetFolder(text); }) + "|" + listing.Folder() + "|" +
                std::to_string(listing.Count()) + "|" + CurrentDir() + "\n";
        }
        return lines;
    });
    if (report == kNoUnprivilegedUser)
        GTEST_SKIP() << "no unprivileged user to become";
    const std::string closed = "File access denied: " + At("Closed") + "|" + At("Sub") + "|1|" + At("Sub") + "\n";
    const std::string blind = "File access denied: " + At("Blind") + "|" + At("Sub") + "|1|" + At("Sub") + "\n";
    EXPECT_EQ(report, closed + blind + closed + blind);
}

TEST_F(SetFolderTest, RemovedFolderFailsRereadAndKeepsTheEntries)
{
    FolderListing listing = MakeListing();
    listing.SetFolder("Deep");
    fs::current_path(root);
    fs::remove_all(At("Sub/Deep"));
    EXPECT_EQ(FailureOf([&] { listing.Reread(); }), "File not found");
    EXPECT_EQ(Names(listing), std::vector<std::string> {"d.jpg"});
    // The two are MakeListing and the move to Deep. The failed re-read neither replaced the
    // entries nor ran the callback.
    EXPECT_EQ(rereads, 2);

    // Relative texts have nothing to stand on; an absolute one still works.
    EXPECT_EQ(FailureOf([&] { listing.SetFolder(".."); }), "File not found");
    listing.SetFolder(root);
    EXPECT_EQ(listing.Folder(), root);
    EXPECT_EQ(CurrentDir(), root);
}

TEST_F(SetFolderTest, StartedInARemovedFolderListsNothingUntilAFolderIsSet)
{
    fs::create_directory(At("Gone"));
    fs::current_path(At("Gone"));
    fs::remove(At("Gone"));
    // The current directory no longer has a path, so the listing starts with an empty folder name
    // and no entries, yet the first re-read still runs the callback.
    FolderListing listing = MakeListing();
    EXPECT_EQ(listing.Folder(), "");
    EXPECT_EQ(listing.Count(), 0);
    EXPECT_EQ(rereads, 1);

    // A relative text stands on the removed folder, never on "/".
    EXPECT_EQ(FailureOf([&] { listing.SetFolder("tmp"); }), "File not found");
    // The text tmp was chosen because /tmp normally exists: joining the empty folder name, a slash
    // and the text would have entered it without an error.
    EXPECT_EQ(listing.Folder(), "");
    listing.SetFolder(At("Sub"));
    EXPECT_EQ(listing.Folder(), At("Sub"));
    EXPECT_EQ(Names(listing), std::vector<std::string> {"s.jpg"});
    EXPECT_EQ(CurrentDir(), At("Sub"));
}

TEST_F(ListingTest, BusyPointerFromPosition100AndRestored)
{
    // Files f0 to f99 fill positions 0 to 99, so position 100 is not reached and the pointer stays
    // as it is. The file f100.jpg added below is the first to reach it.
    for (int i = 0; i < 100; ++i)
        Touch(At("f" + std::to_string(i) + ".jpg"));
    FolderListing listing = MakeListing();
    EXPECT_EQ(listing.Count(), 100);
    EXPECT_TRUE(host.pointerHistory.empty());

    Touch(At("f100.jpg"));
    listing.Reread();
    EXPECT_EQ(listing.Count(), 101);
    EXPECT_EQ(host.pointerHistory, (std::vector<PointerShape> {PointerShape::Busy, PointerShape::Normal}));

    // Two patterns reach position 100 together; the pointer goes busy once.
    host.pointerHistory.clear();
    fs::remove(At("f100.jpg"));
    listing.SetMask("f?.jpg;f*.jpg;f??.jpg");
    EXPECT_EQ(listing.Count(), 200);
    EXPECT_EQ(host.pointerHistory, (std::vector<PointerShape> {PointerShape::Busy, PointerShape::Normal}));
}

TEST_F(ListingTest, HeldListingIgnoresChanges)
{
    fs::create_directory(At("Other"));
    Touch(At("a.jpg"));
    FolderListing listing = MakeListing();
    listing.SetSelected(0, true);
    // Added after the listing was made and before it is held, so a re-read that slipped through
    // would show b.jpg.
    Touch(At("b.jpg"));
    listing.SetHeld(true);
    listing.Reread();
    listing.SetMask("*.*");
    listing.SetFolder("Other");
    // Held, even a folder that does not exist raises nothing, as the text is not looked at.
    listing.SetFolder("/no/such/folder");
    EXPECT_EQ(Names(listing), std::vector<std::string> {"a.jpg"});
    EXPECT_EQ(listing.Mask(), "*.jpg");
    EXPECT_EQ(listing.Folder(), root);
    EXPECT_EQ(listing.SelectedCount(), 1);
    EXPECT_EQ(CurrentDir(), root);
    EXPECT_EQ(rereads, 1);

    // Calls made while held are dropped and not kept for later: the next re-read lists root, not
    // the folder Other.
    listing.SetHeld(false);
    listing.Reread();
    EXPECT_EQ(Names(listing), (std::vector<std::string> {"a.jpg", "b.jpg"}));
}

// A front end that names its files lists exactly them, in its order, from a
// folder taken as a path; the folder box's rules do not apply to it.
TEST_F(ListingTest, GivenNamesAreListedAsGivenInTheirFolder)
{
    fs::create_directory(At("What? [x]"));
    Touch(At("What? [x]/b.jpg"));
    Touch(At("What? [x]/.hidden.jpg"));
    Touch(At("What? [x]/c.png"));
    Touch(At("a.jpg"));
    FolderListing listing = MakeListing();
    listing.SetSelected(0, true);
    // The names keep the order given and bypass the mask and the rule for hidden files, both of
    // which would have left a name out. The folder's ? and brackets are taken literally.
    listing.ListNamesIn(At("What? [x]"), {"c.png", ".hidden.jpg", "b.jpg"});
    EXPECT_EQ(Names(listing), (std::vector<std::string> {"c.png", ".hidden.jpg", "b.jpg"}));
    EXPECT_EQ(listing.Folder(), At("What? [x]"));
    EXPECT_EQ(CurrentDir(), At("What? [x]"));
    EXPECT_EQ(listing.Mask(), "*.jpg");
    EXPECT_EQ(listing.SelectedCount(), 0);
    EXPECT_EQ(listing.FocusIndex(), 0);
    EXPECT_EQ(rereads, 2);
    // The mask lists it again.
    listing.Reread();
    EXPECT_EQ(Names(listing), std::vector<std::string> {"b.jpg"});

    // A folder that cannot be entered changes nothing.
    EXPECT_EQ(FailureOf([&] { listing.ListNamesIn(At("none"), {"x.jpg"}); }), "File not found");
    EXPECT_EQ(Names(listing), std::vector<std::string> {"b.jpg"});
    EXPECT_EQ(listing.Folder(), At("What? [x]"));
    EXPECT_EQ(CurrentDir(), At("What? [x]"));

    // Held, it does nothing; a file's name as the mask gives way to the one it replaced.
    listing.SetHeld(true);
    listing.ListNamesIn(root, {"x.jpg"});
    EXPECT_EQ(listing.Folder(), At("What? [x]"));
    listing.SetHeld(false);
    listing.SetFolder(At("What? [x]/b.jpg"));
    EXPECT_EQ(listing.Mask(), "b.jpg");
    // The file name b.jpg is the mask at this point; listing given names in another folder brings
    // back *.jpg, just as entering a folder does.
    listing.ListNamesIn(root, {"x.jpg"});
    EXPECT_EQ(listing.Mask(), "*.jpg");
    EXPECT_EQ(listing.Folder(), root);
}

namespace {

// A tree below the listed folder: what each case makes, and whether the
// listing with subfolders takes it.
enum class Made { File, Folder, Link };
// linkTarget is set for links and null for the rest. It is stored in the link as written, so it is
// resolved from the folder the link lies in.
struct TreeCase {
    Made made;
    const char* path;
    const char* linkTarget;
    bool listed;
};

// Entries are created from top to bottom, so a folder has to stand before whatever lies inside it.
const TreeCase kTree[] = {
    {Made::File, "b.jpg", nullptr, true},
    {Made::File, "A.JPG", nullptr, true},
    {Made::Folder, "Trip", nullptr, false},
    {Made::File, "Trip/z.jpg", nullptr, true},
    {Made::File, "Trip/a.JPG", nullptr, true},
    {Made::File, "Trip/notes.txt", nullptr, false},
    // This program's own output, as "Stamp each photo once" passes over it.
    {Made::File, "Trip/z_New.jpg", nullptr, true},
    // A link to a file is listed as in the listed folder.
    {Made::Link, "Trip/photo.jpg", "z.jpg", true},
    {Made::Folder, "Trip/Day 1", nullptr, false},
    {Made::File, "Trip/Day 1/IMG_1.jpg", nullptr, true},
    {Made::Folder, "Trip/Day 1/empty", nullptr, false},
    // A loop through a link, and a link to a folder elsewhere in the tree.
    {Made::Link, "Trip/Day 1/Up", "..", false},
    {Made::Link, "Elsewhere", "Trip", false},
    {Made::Link, "Gone", "missing", false},
    // Hidden folders, at the top and below.
    {Made::Folder, ".cache", nullptr, false},
    {Made::File, ".cache/x.jpg", nullptr, false},
    {Made::Folder, "Trip/.thumbs", nullptr, false},
    {Made::File, "Trip/.thumbs/t.jpg", nullptr, false},
    // Folders are entered whatever their name, in the order of their names.
    {Made::Folder, "photos.jpg", nullptr, false},
    {Made::File, "photos.jpg/c.jpg", nullptr, true},
    {Made::Folder, "Beta", nullptr, false},
    {Made::File, "Beta/b.jpg", nullptr, true},
};

// Each folder's own photos, then its subfolders' by name.
const std::vector<std::string> kTreeOrder = {"A.JPG", "b.jpg", "Beta/b.jpg", "photos.jpg/c.jpg", "Trip/a.JPG",
    "Trip/photo.jpg", "Trip/z.jpg", "Trip/z_New.jpg", "Trip/Day 1/IMG_1.jpg"};

class TreeListingTest : public ListingTest {
protected:
    TreeListingTest()
    {
        for (const TreeCase& c : kTree) {
            if (c.made == Made::File)
                Touch(At(c.path));
            else if (c.made == Made::Folder)
                fs::create_directory(At(c.path));
            else
                fs::create_symlink(c.linkTarget, At(c.path));
        }
    }
};

} // namespace

TEST_F(TreeListingTest, SubfoldersListTheirPhotosUnderTheirPathsFolderByFolder)
{
    FolderListing listing = MakeListing();
    EXPECT_EQ(Names(listing), (std::vector<std::string> {"A.JPG", "b.jpg"}));
    listing.SetIncludeSubfolders(true);
    EXPECT_EQ(Names(listing), kTreeOrder);
    EXPECT_EQ(rereads, 2);
    for (const TreeCase& c : kTree) {
        // Checks the table's flags against kTreeOrder, not against the listing, so that the two
        // hand-written lists cannot drift apart when a case is added.
        const auto listed = std::count(kTreeOrder.begin(), kTreeOrder.end(), c.path);
        EXPECT_EQ(listed, c.listed ? 1 : 0) << c.path;
    }
    EXPECT_EQ(CurrentDir(), root);

    // An entry opens and previews by its path below the folder.
    listing.SetSelected(8, true);
    // Position 8 is the last of the nine entries. SelectedPath needs both selection and focus
    // there.
    listing.SetFocusIndex(8);
    EXPECT_EQ(listing.SelectedPath(), At("Trip/Day 1/IMG_1.jpg"));

    listing.SetIncludeSubfolders(true); // unchanged: no re-read
    EXPECT_EQ(rereads, 2);
    listing.SetIncludeSubfolders(false);
    EXPECT_EQ(Names(listing), (std::vector<std::string> {"A.JPG", "b.jpg"}));
}

TEST_F(TreeListingTest, AFileNamedAsTheMaskListsItAloneAndAFolderTheTreeAgain)
{
    FolderListing listing = MakeListing();
    listing.SetIncludeSubfolders(true);
    listing.SetFolder(At("b.jpg"));
    // Beta/b.jpg has the same file name, so naming a single file must also stop the search in
    // subfolders. Entering Trip below restores *.jpg and the subfolders with it.
    EXPECT_EQ(Names(listing), std::vector<std::string> {"b.jpg"});
    listing.SetFolder(At("Trip"));
    EXPECT_EQ(
        Names(listing), (std::vector<std::string> {"a.JPG", "photo.jpg", "z.jpg", "z_New.jpg", "Day 1/IMG_1.jpg"}));
    listing.SetMask("*.txt");
    EXPECT_EQ(Names(listing), std::vector<std::string> {"notes.txt"});
}

TEST_F(TreeListingTest, HeldListingListsTheTreeAtItsNextReread)
{
    FolderListing listing = MakeListing();
    listing.SetHeld(true);
    // Unlike a mask or folder set while held, this setting is remembered: the entries stay as they
    // are until the re-read after release.
    listing.SetIncludeSubfolders(true);
    EXPECT_EQ(Names(listing), (std::vector<std::string> {"A.JPG", "b.jpg"}));
    listing.SetHeld(false);
    listing.Reread();
    EXPECT_EQ(Names(listing), kTreeOrder);
}

// The outputs' folder inside the tree, named relative to the listed folder
// or whole, is not listed, so that a second run does not stamp the first
// one's outputs; one that names no folder changes nothing.
TEST_F(TreeListingTest, TheOutputsFolderIsPassedOver)
{
    FolderListing listing = MakeListing();
    listing.SetIncludeSubfolders(true);
    // Builds the expected list from kTreeOrder by dropping names that start with the given prefix.
    // The slash at its end keeps the match to the folder's contents.
    const auto without = [](const std::string& folder) {
        std::vector<std::string> names;
        for (const std::string& name : kTreeOrder)
            if (!name.starts_with(folder))
                names.push_back(name);
        return names;
    };
    const int before = rereads;
    listing.SetFolderPassedOver("Trip");
    EXPECT_EQ(rereads, before + 1);
    EXPECT_EQ(Names(listing), without("Trip/"));
    listing.SetFolderPassedOver(At("Trip/Day 1"));
    EXPECT_EQ(Names(listing), without("Trip/Day 1/"));
    // Naming no folder also lifts the previous exclusion, so Day 1 is listed again.
    listing.SetFolderPassedOver("not there");
    EXPECT_EQ(Names(listing), kTreeOrder);
    listing.SetFolderPassedOver({});
    EXPECT_EQ(Names(listing), kTreeOrder);
    EXPECT_EQ(CurrentDir(), root);
}

// A subfolder the user may not read is left out; the rest of the tree is listed.
TEST_F(TreeListingTest, UnreadableSubfoldersAreLeftOut)
{
    fs::permissions(root,
        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
            fs::perms::others_exec);
    // Opens the folders first, whatever the umask left, so that the two restrictions below are
    // what keeps the child out.
    for (const char* folder : {"Trip", "Trip/Day 1", "Beta", "photos.jpg"})
        fs::permissions(At(folder), fs::perms::all);
    fs::permissions(At("Beta"), fs::perms::none);
    fs::permissions(At("photos.jpg"), fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    const std::string report = InChildWithoutPrivileges([&] {
        FolderListing listing = MakeListing();
        listing.SetIncludeSubfolders(true);
        std::string lines;
        for (const std::string& name : Names(listing))
            lines += name + "\n";
        return lines;
    });
    // Comes before the skip, which returns from the test at once.
    fs::permissions(At("Beta"), fs::perms::owner_all);
    if (report == kNoUnprivilegedUser)
        GTEST_SKIP() << "no unprivileged user to become";
    // Beta can be neither entered nor read, and photos.jpg can be entered but not read; both drop
    // out without an error, and the order of the rest is unchanged.
    EXPECT_EQ(report, "A.JPG\nb.jpg\nTrip/a.JPG\nTrip/photo.jpg\nTrip/z.jpg\nTrip/z_New.jpg\nTrip/Day 1/IMG_1.jpg\n");
}
