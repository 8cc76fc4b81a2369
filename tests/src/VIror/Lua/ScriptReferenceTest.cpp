// docs/scripting.md is the page the registrations make: a registration changed without the page
// fails here (run `vihost --dump-api > docs/scripting.md`).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "VIror/Lua/ScriptReference.h"

TEST(ScriptReference, CheckedInPageIsUpToDate) {
    const char* root = std::getenv("VI_SOURCE_DIR");
    // Binary mode keeps line endings as stored, so the comparison below is byte for byte.
    std::ifstream in(std::string(root ? root : ".") + "/docs/scripting.md", std::ios::binary);
    ASSERT_TRUE(in) << "docs/scripting.md not found (VI_SOURCE_DIR)";
    std::stringstream page;
    page << in.rdbuf();
    const std::string want = VIror::ScriptReference();
    if (page.str() == want) return;
    // The first line that differs, for the message.
    std::istringstream a(page.str()), b(want);
    std::string la, lb;
    int line = 0;
    // Both streams are read before the test, so la and lb belong to the same line number. The walk
    // ends at a difference or when either text runs out: if the page has 10 lines and the made
    // text repeats them and adds more, line is 11.
    while (true) {
        ++line;
        const bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
        if (!ha || !hb || la != lb) break;
    }
    FAIL() << "docs/scripting.md is out of date; run `vihost --dump-api > docs/scripting.md`. First difference at line "
           << line << ":\n  page: " << la << "\n  made: " << lb;
}

TEST(ScriptReference, ListsEveryClassWithItsMembers) {
    const std::string page = VIror::ScriptReference();
    // The newline after a heading keeps a longer name with the same beginning from matching, and a
    // miss prints the text that was looked for.
    for (const char* text : {"### VIror.AstartFinder\n", "- `FindNext` method `(", "### engine.GameObject\n",
                             "### VIror.SceneObjectDirType (enum)\n", "- `Instance` static-property r\n",
                             "engine.Application.Quit()", "--frames N"})
        EXPECT_NE(page.find(text), std::string::npos) << text;
}
