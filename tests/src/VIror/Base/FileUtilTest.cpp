/*
 * Runs the file helpers against a real temporary folder held by the fixture. A test arranges files
 * through dir, passes the helper a path built by P, and then checks the disk through dir or
 * std::filesystem, so a helper is seldom judged by its own answer. Failures come back in three
 * ways, as a false or empty result, a logged error or an exception, and the tests pin which helper
 * uses which.
 */
#include "VIror/Base/FileUtil.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "common/EngineFixture.h"
#include "common/TempDir.h"
#include "engine/core/LogCapture.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using F = VIror::FileUtil;

// The fixture has the same short name as the class under test, so the tests reach that class
// through the alias F.
class FileUtil : public testing_support::EngineTest {
protected:
    testing_support::TempDir dir;
    std::string P(const std::string& rel) const { return dir.Str() + "/" + rel; }
    // False for a missing path as well as for a plain file, and independent of IsDirectoryExsits.
    bool IsDir(const std::string& rel) const { return fs::is_directory(dir.Path() / rel); }
    static std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
};

TEST_F(FileUtil, CreateDirectoryTakesALastPartWithAnExtensionForAFile) {
    struct Case {
        const char* path;
        std::vector<const char*> created, notCreated;
    };
    // The rows share one folder, so each uses its own top-level name; otherwise a folder made by
    // an earlier row could satisfy a later one. In "cache/build.7" the ".7" counts as an
    // extension, so only cache is made, while "trail." has nothing after its dot and becomes a
    // folder.
    const Case cases[] = {
        {"a/b/c", {"a", "a/b", "a/b/c"}, {}},
        {"d/e/file.txt", {"d", "d/e"}, {"d/e/file.txt"}},
        {"cache/build.7", {"cache"}, {"cache/build.7"}},
        {"w\\x\\y", {"w", "w/x", "w/x/y"}, {}},
        {"trail.", {"trail."}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        F::CreateDirectory(P(c.path));
        for (const char* d : c.created) EXPECT_TRUE(IsDir(d)) << d;
        for (const char* d : c.notCreated) EXPECT_FALSE(fs::exists(dir.Path() / d)) << d;
    }
}

// Parents such as v1.2 or cfg.d look like file names under the extension rule of CreateDirectory,
// yet the writers must still create them as folders.
TEST_F(FileUtil, WritersCreateParentFoldersWhateverTheirNames) {
    EXPECT_TRUE(F::CreateFile(P("v1.2/data.bin"), Bytes("abcdef")));
    // Two bytes replace six; without truncation the file would read "xycdef".
    EXPECT_TRUE(F::CreateFile(P("v1.2/data.bin"), Bytes("xy")));
    EXPECT_EQ(dir.Read("v1.2/data.bin"), "xy");  // truncated to the new length

    F::CreateFileStr(P("cfg.d/2.0/settings.json"), "{}");
    // CreateFileStr ends the text with a newline, so two characters become three bytes.
    EXPECT_EQ(dir.Read("cfg.d/2.0/settings.json"), "{}\n");

    dir.Write("src.txt", "moved");
    // The target exists beforehand, so the first Move has to replace it; the second Move goes to a
    // folder that does not exist yet.
    dir.Write("release.1/old.txt", "old");
    F::Move(P("src.txt"), P("release.1/old.txt"));
    EXPECT_EQ(dir.Read("release.1/old.txt"), "moved");
    EXPECT_FALSE(fs::exists(dir.Path() / "src.txt"));
    F::Move(P("release.1/old.txt"), P("pkg.v3/new.txt"));
    EXPECT_EQ(dir.Read("pkg.v3/new.txt"), "moved");
}

TEST_F(FileUtil, CreateFileLogsAWriteFailureAndAnswersFalse) {
    fs::create_directories(dir.Path() / "taken");
    LogCapture capture;
    EXPECT_FALSE(F::CreateFile(P("taken"), Bytes("x")));  // a folder stands at the path
    // The capture keeps counting through the whole test: one error here, two after the second
    // failure.
    ASSERT_EQ(capture.Count(engine::LogType::Error), 1u);
    EXPECT_TRUE(capture.Contains("Can't create local resource" + P("taken") + " e:"));
    // A file where a parent folder should be: also a logged failure, never an exception.
    dir.Write("plain", "x");
    EXPECT_FALSE(F::CreateFile(P("plain/sub/out.bin"), Bytes("x")));
    EXPECT_EQ(capture.Count(engine::LogType::Error), 2u);
}

TEST_F(FileUtil, ReadersHandleMissingFilesAndByteOrderMarks) {
    LogCapture capture;
    // For GetFileBytes a missing file is an ordinary answer, an empty optional with nothing
    // logged, whereas GetFileText throws for the same path.
    EXPECT_FALSE(F::GetFileBytes(P("missing")).has_value());
    EXPECT_FALSE(F::GetFileBytes("").has_value());
    EXPECT_EQ(capture.Entries().size(), 0u);
    EXPECT_THROW(F::GetFileText(P("missing")), std::exception);

    // The explicit length keeps the zero byte and what follows it; a plain literal would end after
    // "a".
    dir.Write("raw.bin", std::string("a\0b", 3));
    EXPECT_EQ(*F::GetFileBytes(P("raw.bin")), Bytes(std::string("a\0b", 3)));

    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each row encodes the same two characters, so one expected UTF-8 string serves them all. The
    // UTF-32 mark begins with the same FF FE as the UTF-16 one, so a reader that tests the shorter
    // mark first would misread the last row.
    const Case cases[] = {
        {"plain", "h\xC3\xA9"},
        {"utf8bom", "\xEF\xBB\xBFh\xC3\xA9"},
        {"utf16le", std::string("\xFF\xFEh\0\xE9\0", 6)},
        {"utf16be", std::string("\xFE\xFF\0h\0\xE9", 6)},
        {"utf32le", std::string("\xFF\xFE\0\0h\0\0\0\xE9\0\0\0", 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write(c.name, c.bytes);
        EXPECT_EQ(F::GetFileText(P(c.name)), "h\xC3\xA9");
    }
}

TEST_F(FileUtil, ListingAndCopyingFolders) {
    dir.Write("src/a.txt", "a");
    dir.Write("src/b.lua", "b");
    dir.Write("src/sub/c.txt", "c");
    dir.Write("src/sub/deeper/d.lua", "d");

    std::vector<std::string> found;
    F::GetAllFilePathInDir(P("src"), found, [](const std::string& p) { return p.ends_with(".txt"); });
    // ElementsAre also fixes the order: the file in the top folder comes before the one in sub.
    EXPECT_THAT(found, testing::ElementsAre(P("src/a.txt"), P("src/sub/c.txt")));
    EXPECT_THROW(F::GetAllFilePathInDir(P("src"), found, nullptr), std::invalid_argument);

    F::CopyFolder(P("src"), P("dst"), [](const std::string&) { return false; });
    EXPECT_FALSE(fs::exists(dir.Path() / "dst/a.txt"));
    EXPECT_EQ(dir.Read("dst/sub/c.txt"), "c");  // the rule filters the top folder only
    EXPECT_EQ(dir.Read("dst/sub/deeper/d.lua"), "d");
    // A missing source is neither an error nor a reason to create the target folder.
    F::CopyFolder(P("nothing"), P("dst2"), nullptr);
    EXPECT_FALSE(fs::exists(dir.Path() / "dst2"));

    // The rule above kept b.lua out of dst, so this call creates it, and the call with false then
    // fails because it exists.
    EXPECT_TRUE(F::CopyFile(P("src/a.txt"), P("dst/b.lua"), true));
    EXPECT_EQ(dir.Read("dst/b.lua"), "a");
    EXPECT_THROW(F::CopyFile(P("src/a.txt"), P("dst/b.lua"), false), std::exception);
}

TEST_F(FileUtil, ExistenceAndDeletion) {
    dir.Write("f.txt", "x");
    dir.Write("full/inner.txt", "x");
    EXPECT_TRUE(F::IsFileExists(P("f.txt")));
    EXPECT_FALSE(F::IsFileExists(P("full")));
    EXPECT_TRUE(F::IsDirectoryExsits(P("full")));
    F::DeleteFile(P("f.txt"));
    // Deleting a file that is already gone must pass silently.
    F::DeleteFile(P("f.txt"));
    EXPECT_FALSE(F::IsFileExists(P("f.txt")));
    EXPECT_FALSE(F::DeleteDirectory(P("missing"), true));
    // A refused deletion must leave the folder whole, since the next call needs it there to answer
    // true.
    EXPECT_FALSE(F::DeleteDirectory(P("full"), false));
    EXPECT_TRUE(F::DeleteDirectory(P("full"), true));
    EXPECT_FALSE(F::IsDirectoryExsits(P("full")));
}

TEST_F(FileUtil, PathsUseForwardSlashes) {
    // Both parts are converted to forward slashes and joined by exactly one. An absolute second
    // part replaces the first, and an empty first part adds no leading slash.
    EXPECT_EQ(F::CombinePath("a\\b", "c"), "a/b/c");
    EXPECT_EQ(F::CombinePath("a/", "c"), "a/c");
    EXPECT_EQ(F::CombinePath("a", "/abs"), "/abs");
    EXPECT_EQ(F::CombinePath("", "c"), "c");
    EXPECT_EQ(F::CombinePath3("a", "b\\c", "d"), "a/b/c/d");
    for (const char* full : {"/data/x", "C:/x"}) EXPECT_TRUE(F::IsFullPath(full)) << full;
    // "C:\\x" is not full although "C:/x" is, so the answer depends on the slashes being converted
    // beforehand.
    for (const char* rel : {"C:\\x", "data/x", ""}) EXPECT_FALSE(F::IsFullPath(rel)) << rel;
}
