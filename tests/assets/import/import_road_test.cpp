// The one road every importer takes: a refused file shows no message box, logs why, and leaves a new
// empty model in the slot, named after the file when it was opened (the .x reader keeps the default).
#include <string>

#include "assets/import/importers.h"
#include "tests/assets/import/import_fixture.h"
#include "world/sjis_literals.h"

namespace qv {
namespace {

using Importer = bool (*)(EngineContext&, int, const std::string&);

struct Format {
    const char* extension;
    Importer import;
    std::string brokenBytes;
    const char* reason;  // part of the log line
    bool namesRefusedModel;
};

const Format kFormats[] = {
    {"mqo", importMqo, "Metasequoia Documen\r\n", "not a Metasequoia document", true},
    {"lwo", importLwo, std::string("XORM\0\0\0\x04LWOB", 12), "not an IFF FORM", true},
    {"dxf", importDxf, "0\nSECTION\n0\nENDSEC\n", "no 3DFACE entity", true},
    {"rok", importRok, "LINE0\n", "no POINT section", true},
    {"mx", importMx, std::string("\x01\0\0\0", 4), "shorter than its header", true},
    {"x", importX, "xof 0303txt 0032\n", "no mesh in the file", false},
};

class ImportRoad : public testing_support::ImportTest {
protected:
    bool logged(const std::string& part) const {
        for (const std::string& l : log.lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(ImportRoad, ARefusedFileLogsWhyAndLeavesTheNewEmptyModel) {
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.extension);
        log.lines.clear();
        const std::string path = write(std::string("broken.") + f.extension, f.brokenBytes);
        EXPECT_FALSE(f.import(engine, 5, path));
        EXPECT_TRUE(isNewEmptyModel(5));
        EXPECT_EQ(model(5).fileName, f.namesRefusedModel ? path : std::string(sjis::kNewModelFile));
        EXPECT_TRUE(logged(path)) << (log.lines.empty() ? "" : log.lines.back());
        EXPECT_TRUE(logged(f.reason)) << (log.lines.empty() ? "" : log.lines.back());
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(ImportRoad, AFileThatCannotBeOpenedLeavesAnUnnamedEmptyModel) {
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.extension);
        log.lines.clear();
        EXPECT_FALSE(f.import(engine, 2, (folder_ / (std::string("absent.") + f.extension)).string()));
        EXPECT_TRUE(isNewEmptyModel(2));
        EXPECT_EQ(model(2).fileName, sjis::kNewModelFile);
        EXPECT_TRUE(logged("cannot open the file"));
        EXPECT_TRUE(messages.shown.empty());
    }
}

// A slot past the table is refused once, by the operation that owns the table.
TEST_F(ImportRoad, ASlotPastTheTableIsRefusedWithOneMessage) {
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.extension);
        messages.shown.clear();
        const std::string path = write(std::string("broken.") + f.extension, f.brokenBytes);
        EXPECT_FALSE(f.import(engine, kModelSlotCount, path));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].find("Model3_Init"), std::string::npos);
    }
}

}  // namespace
}  // namespace qv
