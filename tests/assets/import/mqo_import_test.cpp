// Metasequoia documents: header bytes, materials, objects, faces and the limits of the tables.
#include <filesystem>
#include <string>
#include <vector>

#include "assets/import/importers.h"
#include "assets/import/mqo_tokens.h"
#include "tests/assets/import/import_fixture.h"

namespace qv {
namespace {

using testing_support::ImportTest;

// Lines written with "\n" get the CR LF ends Metasequoia writes.
std::string crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Each line feed gets a carriage return whether or not one is there, so text must pass
        // through here only once. That is why the bodies in these tests are written with bare line
        // feeds.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Wraps a body in the two header lines and the closing Eof line. The result is already converted
// and must not go through crlf() again.
std::string document(std::string_view body) {
    return crlf("Metasequoia Document\nFormat Text Ver 1.0\n\n" + std::string(body) + "Eof\n");
}

// One square with a single quad and no material. Besides being a small valid object, it follows
// damaged or skipped parts in other tests, where its 4 positions and 1 face show that reading went
// on.
const char* kCube = R"(Object "a" {
	vertex 4 {
		0 0 0
		10 0 0
		10 10 0
		0 10 0
	}
	face 1 {
		4 V(0 1 2 3)
	}
}
)";

class MqoImport : public ImportTest {
protected:
    bool import(std::string_view bytes) { return importMqo(engine, 0, write("m.mqo", bytes)); }
};

TEST(MqoTokens, QuotesAndParenthesesMakeSingleTokens) {
    // Quotes around a whole token are dropped, but quotes inside parentheses stay, as in the
    // tex(...) case. Spaces split tokens only outside both. An unclosed quote or parenthesis runs
    // to the end of the line, without the line's CR LF.
    struct Case {
        std::string_view line;
        std::vector<std::string_view> tokens;
    } cases[] = {
        {"\t\"mat 1\" col(1.000 0.500 1.000 1.000) tex(\"C:\\a b\\w.bmp\")\r\n",
         {"mat 1", "col(1.000 0.500 1.000 1.000)", "tex(\"C:\\a b\\w.bmp\")"}},
        {"4 V(0 1 2 3) M(1) UV(0 0 1 0 1 1 0 1)\r\n", {"4", "V(0 1 2 3)", "M(1)", "UV(0 0 1 0 1 1 0 1)"}},
        {"  vertex   8 {\r\n", {"vertex", "8", "{"}},
        {"a(b(c d)e) f\n", {"a(b(c d)e)", "f"}},
        {"\"unclosed name\r\n", {"unclosed name"}},
        {"\r\n", {}},
        {"x(unclosed paren", {"x(unclosed paren"}},
    };
    // One vector serves all cases, so tokenizeMqoLine has to clear it: the "\r\n" line expects no
    // tokens although the case before left one. The tokens are views and stay valid only as long
    // as the text they point into.
    std::vector<std::string_view> tokens;
    for (const Case& c : cases) {
        import::tokenizeMqoLine(c.line, tokens);
        EXPECT_EQ(tokens, c.tokens) << c.line;
    }
}

TEST_F(MqoImport, HeaderLinesMustEndInCarriageReturnAndLineFeed) {
    // The header is compared byte for byte. A lower-case d, a leading space, another version
    // number or a single line ending without its carriage return is enough to refuse a document
    // whose object is good.
    struct Case {
        std::string bytes;
        bool imports;
    } cases[] = {
        {document(kCube), true},
        {"Metasequoia Document\nFormat Text Ver 1.0\n" + std::string(kCube) + "Eof\n", false},
        {"Metasequoia Document\r\nFormat Text Ver 1.0\n" + crlf(kCube), false},
        {crlf("Metasequoia Document\nFormat Text Ver 1.1\n") + crlf(kCube), false},
        {crlf("Metasequoia document\nFormat Text Ver 1.0\n") + crlf(kCube), false},
        {crlf(" Metasequoia Document\nFormat Text Ver 1.0\n") + crlf(kCube), false},
        {"Metasequoia Document\r\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(import(c.bytes), c.imports) << c.bytes.substr(0, 45);
        if (c.imports) {
            EXPECT_EQ(model().positionCount, 4);
            EXPECT_EQ(model().faceCount, 1);
        } else {
            EXPECT_TRUE(isNewEmptyModel());
        }
    }
}

TEST_F(MqoImport, MissingFileFailsSilently) {
    // The failure goes to the log but shows no message to the user. Slot 3 still ends up holding a
    // new empty model.
    EXPECT_FALSE(importMqo(engine, 3, (folder_ / "absent.mqo").string()));
    EXPECT_TRUE(isNewEmptyModel(3));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(log.lines.empty());
}

TEST_F(MqoImport, VerticesAreScaledAndZIsNegated) {
    // Coordinates are divided by ten and z changes sign: (10, 20, 30) becomes (1, 2, -3). The
    // exponent form 2.5e1 is 25 and gives -2.5.
    ASSERT_TRUE(import(document("Object \"o\" {\n vertex 2 {\n  10 20 30\n  -1.5 0 2.5e1\n }\n}\n")));
    ASSERT_EQ(model().positionCount, 2);
    EXPECT_FLOAT_EQ(model().positions[0].x, 1);
    EXPECT_FLOAT_EQ(model().positions[0].y, 2);
    EXPECT_FLOAT_EQ(model().positions[0].z, -3);
    EXPECT_FLOAT_EQ(model().positions[1].x, -0.15f);
    EXPECT_FLOAT_EQ(model().positions[1].z, -2.5f);
    EXPECT_EQ(model().weights[1].autoBind, 1);
}

TEST_F(MqoImport, ColourIsReadFromFixedColumns) {
    // In the usual layout the four numbers start at columns 4, 10, 16 and 22 of the token. In
    // "col(1 1 1 1)" column 4 holds the first 1 and column 10 the last, while 16 and 22 lie past
    // the end and read as 0, hence 255, 255, 0, 0.
    struct Case {
        std::string_view token;
        float rgba[4];
    } cases[] = {
        {"col(0.500 0.250 1.000 1.000)", {127.5f, 63.75f, 255, 255}},
        {"col(1.000 1.000 1.000 0.000)", {255, 255, 255, 0}},
        // the columns, not the spaces, decide
        {"col(1 1 1 1)", {255, 255, 0, 0}},
        {"col(0.100)", {25.5f, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(import(document("Material 1 {\n \"m\" " + std::string(c.token) + " dif(0.800)\n}\n")));
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(model().groups[0].colour[k], c.rgba[k]) << c.token << " " << k;
    }
}

TEST_F(MqoImport, TexturePathKeepsThePartAfterTheLastBackslash) {
    // Only backslashes separate folders, so "sub/dir/wood.bmp" is kept whole. A path ending in a
    // backslash leaves an empty name, yet its texture entry is still in use and the material still
    // refers to it.
    struct Case {
        std::string_view token;
        std::string name;
    } cases[] = {
        {"tex(\"C:\\work\\wood.bmp\")", "wood.bmp"},
        {"tex(\"wood.bmp\")", "wood.bmp"},
        {"tex(\"sub/dir/wood.bmp\")", "sub/dir/wood.bmp"},
        {"tex(\"C:\\my files\\a b.png\")", "a b.png"},
        {"tex(\"ends\\\")", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(import(document("Material 2 {\n \"plain\" col(1.000 1.000 1.000 1.000)\n \"wood\" " +
                                    std::string(c.token) + "\n}\n")));
        // Entry 0 stands for no texture and is counted, so one textured material gives a count of
        // 2 and texture index 1. The plain material before it stays at index 0.
        EXPECT_EQ(model().textureCount, 2);
        EXPECT_EQ(model().textures[1].inUse, 1);
        EXPECT_EQ(model().textures[1].fileName, c.name) << c.token;
        EXPECT_EQ(model().groups[1].textureIndex, 1);
        EXPECT_EQ(model().groups[0].textureIndex, 0);
        EXPECT_EQ(model().groupCount, 2);
        EXPECT_EQ(model().groups[1].name.str(), "wood");
        EXPECT_EQ(model().groups[5].reservedByte, 10);
    }
}

TEST_F(MqoImport, FaceIndicesStartAtTheObjectsBaseIndex) {
    const std::string secondObject = R"(Object "b" {
	vertex 4 {
		0 0 0
		1 0 0
		1 1 0
		0 1 0
	}
	face 2 {
		4 V(0 1 2 3) M(1) UV(0 0 1 0 1 1 0 1)
		3 V(3 2 1) M(0) UV(0.25 0.5 1 0 0.75 1)
	}
}
)";
    // Object "a" has eight vertices and no faces. It only moves the base, so index 0 in object "b"
    // must become position 8.
    const std::string body = std::string(R"(Material 2 {
	"tex" col(1.000 1.000 1.000 1.000) tex("t.bmp")
	"plain" col(0.000 0.000 1.000 1.000)
}
Object "a" {
	vertex 8 {
		0 0 0
		0 0 0
		0 0 0
		0 0 0
		0 0 0
		0 0 0
		0 0 0
		0 0 0
	}
}
)") + secondObject;
    ASSERT_TRUE(import(document(body)));
    ASSERT_EQ(model().faceCount, 2);
    const Face& quad = model().faces[0];
    EXPECT_EQ(quad.cornerCount, 4);
    EXPECT_EQ(quad.group, 1);
    for (int k = 0; k < 4; ++k) {
        // V(0 1 2 3) becomes 8, 9, 10, 11, in the order of the file.
        EXPECT_EQ(quad.corners[k].position, 8 + k);
        EXPECT_EQ(quad.corners[k].uv, 0);  // material 1 has no texture
        EXPECT_EQ(quad.corners[k].colour, 0);
        EXPECT_EQ(quad.corners[k].normal, 0);
    }
    const Face& tri = model().faces[1];
    EXPECT_EQ(tri.group, 0);
    // V(3 2 1) plus the base 8 gives 11, 10, 9. The corners are not reversed, although z is
    // negated.
    EXPECT_EQ(tri.corners[0].position, 11);
    EXPECT_EQ(tri.corners[2].position, 9);
    // The quad's UV list is dropped because its material has no texture, so the triangle's pairs
    // take entries 1 to 3. Entry 0 is the shared one that untextured corners name.
    ASSERT_EQ(model().uvCount, 4);  // UV 0 and the triangle's three
    EXPECT_EQ(tri.corners[0].uv, 1);
    EXPECT_FLOAT_EQ(model().uvs[1].x, 0.25f);
    EXPECT_FLOAT_EQ(model().uvs[1].y, 0.5f);
    EXPECT_FLOAT_EQ(model().uvs[3].x, 0.75f);
    EXPECT_EQ(model().normalCount, 0);
    EXPECT_EQ(model().colourCount, 1);
}

TEST_F(MqoImport, FaceCornerCountsAndMaterials) {
    // The vertices allow all the indices used, so a face is dropped here only for its corner
    // count. Faces with 2 corners are kept, those with 1 or 5 are not.
    const std::string body = R"(Material 1 {
	"t" tex("a.bmp")
}
Object "a" {
	vertex 5 {
		0 0 0
		1 0 0
		1 1 0
		0 1 0
		2 2 2
	}
	face 5 {
		2 V(0 1)
		5 V(0 1 2 3 4)
		1 V(4)
		3 V(0 1 2) M(0)
		3 V(0 1 2) M(6)
	}
}
)";
    ASSERT_TRUE(import(document(body)));
    // the 5-corner face and the 1-corner face are skipped
    ASSERT_EQ(model().faceCount, 3);
    EXPECT_EQ(model().faces[0].cornerCount, 2);
    // A face without M takes material 0, which has a texture. Its two corners use UV entries 1 and
    // 2, so the next face gets 3, 4 and 5.
    EXPECT_EQ(model().faces[0].group, 0);
    // textured material without a UV list: every corner gets its own (0, 0)
    EXPECT_EQ(model().faces[1].corners[2].uv, 5);
    EXPECT_FLOAT_EQ(model().uvs[5].x, 0);
    // group count covers the highest material a face names
    EXPECT_EQ(model().faces[2].group, 6);
    EXPECT_EQ(model().groupCount, 7);
}

TEST_F(MqoImport, MaterialChunkShorterThanItsCount) {
    // three materials announced, two given: the third group is whitened and named by the closing brace
    ASSERT_TRUE(import(document("Material 3 {\n \"a\" col(0.000 0.000 0.000 1.000)\n \"b\"\n}\n" + std::string(kCube))));
    EXPECT_EQ(model().groups[0].name.str(), "a");
    EXPECT_FLOAT_EQ(model().groups[0].colour[0], 0);
    // A material without col(...) is white: 255 in place of the default 200, which group 3 below
    // still has because no material was announced for it.
    EXPECT_FLOAT_EQ(model().groups[1].colour[0], 255);
    // The count alone decides how many lines are read as materials, so the brace line is taken as
    // the third one and its only token becomes the name.
    EXPECT_EQ(model().groups[2].name.str(), "}");
    EXPECT_FLOAT_EQ(model().groups[2].colour[0], 255);
    EXPECT_FLOAT_EQ(model().groups[3].colour[0], 200);
    EXPECT_EQ(model().groupCount, 3);
    EXPECT_EQ(model().positionCount, 4);  // the object after the chunk is read as usual
}

TEST_F(MqoImport, MirrorFlagGoesToTheGroupOfTheObjectIndex) {
    // The flag is stored by object number and not by material: object "b" is the second, so group
    // 1 gets it. No faces or materials are needed for that.
    ASSERT_TRUE(import(document("Object \"a\" {\n}\nObject \"b\" {\n mirror 1\n}\n")));
    EXPECT_EQ(model().groups[0].mirror, 0);
    EXPECT_EQ(model().groups[1].mirror, 1);
}

TEST_F(MqoImport, BVertexEndsTheObject) {
    // The vertex list inside BVertex must not be read as the object's own, which would give 2
    // positions.
    ASSERT_TRUE(import(document("Object \"a\" {\n BVertex 1 {\n  vertex 2 {\n   1 1 1\n   2 2 2\n  }\n }\n}\n")));
    EXPECT_EQ(model().positionCount, 0);
}

TEST_F(MqoImport, ObjectOfTooManyVerticesIsSkippedFromItsVertexLine) {
    // Only this object is dropped, not the document. Its face list has to go too; otherwise the
    // model would have 2 faces, one of them naming vertices that were never stored.
    const std::string body = "Object \"big\" {\n vertex 160001 {\n  1 1 1\n }\n face 1 {\n  3 V(0 0 0)\n }\n}\n" +
                             std::string(kCube);
    ASSERT_TRUE(import(document(body)));
    EXPECT_EQ(model().positionCount, 4);
    EXPECT_EQ(model().faceCount, 1);
}

TEST_F(MqoImport, DocumentsPastTheTablesAreRefused) {
    std::string materials = "Material 129 {\n";
    for (int i = 0; i < 129; ++i) materials += " \"m\" col(1.000 1.000 1.000 1.000)\n";
    materials += "}\n";
    std::string objects;
    for (int i = 0; i < 129; ++i) objects += "Object \"o\" {\n mirror 1\n}\n";
    // Textures run out one earlier than materials. Entry 0 means no texture, so 128 entries hold
    // 127 textures and the 128th material with tex(...) is refused.
    std::string textures = "Material 128 {\n";
    for (int i = 0; i < 128; ++i) textures += " \"m\" tex(\"a.bmp\")\n";
    textures += "}\n";
    // M(128) is the first number past the 128 groups, and V(0 1 3) the first index past three
    // vertices. One bad face refuses the whole document.
    const std::string cases[] = {
        materials,
        objects,
        textures,
        "Object \"a\" {\n vertex 1 {\n  0 0 0\n }\n face 1 {\n  3 V(0 0 0) M(128)\n }\n}\n",
        "Object \"a\" {\n vertex 1 {\n  0 0 0\n }\n face 1 {\n  3 V(0 0 0) M(-1)\n }\n}\n",
        "Object \"a\" {\n vertex 3 {\n  0 0 0\n  0 0 0\n  0 0 0\n }\n face 1 {\n  3 V(0 1 3)\n }\n}\n",
        "Object \"a\" {\n vertex 1 {\n  0 0 0\n }\n}\nObject \"b\" {\n face 1 {\n  3 V(0 0 -1)\n }\n}\n",
    };
    for (const std::string& body : cases) {
        EXPECT_FALSE(import(document(body))) << body.substr(0, 60);
        // The check follows each case, so parts read before the error must have been discarded as
        // well.
        EXPECT_TRUE(isNewEmptyModel());
    }
    // exactly at the limits the document imports
    std::string fullMaterials = "Material 128 {\n";
    // The last material has no texture: 127 textures plus entry 0 fill the table to exactly 128.
    for (int i = 0; i < 128; ++i) fullMaterials += i < 127 ? " \"m\" tex(\"a.bmp\")\n" : " \"m\"\n";
    fullMaterials += "}\n";
    EXPECT_TRUE(import(document(fullMaterials)));
    EXPECT_EQ(model().textureCount, 128);
    EXPECT_EQ(model().groupCount, 128);
}

// A document with more faces than a model holds is refused once the limit is passed; what follows
// (here 4 GiB of a sparse file) is never read.
TEST_F(MqoImport, ADocumentPastTheFaceLimitIsRefusedBeforeItsEnd) {
    // Each face line is valid by itself, so the number of faces is the only reason to refuse the
    // document.
    std::string faces = "Object \"a\" {\n vertex 3 {\n  0 0 0\n  1 0 0\n  0 1 0\n }\n face 65001 {\n";
    for (int f = 0; f < 65001; ++f) faces += "  3 V(0 1 2)\n";
    const std::string path = write("big.mqo", document(faces + " }\n}\n"));
    // Growing the file adds zero bytes after the text. An importer that loaded the file whole
    // before parsing would need more than 4 GiB of memory here.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) + (std::uintmax_t{4} << 30));
    EXPECT_FALSE(importMqo(engine, 0, path));
    EXPECT_TRUE(isNewEmptyModel());
}

// A document read from its file, in pieces, gives the model its bytes give in memory.
TEST_F(MqoImport, AFileGivesWhatItsBytesGive) {
    std::string body = "Material 2 {\n \"a\" col(0.500 0.250 1.000 1.000)\n \"b\" tex(\"x\\\\t.bmp\")\n}\n";
    body += "Object \"o\" {\n vertex 3000 {\n";
    // The values cover fractions, negative numbers and lines of differing length, so the line ends
    // fall at changing offsets within the pieces.
    for (int v = 0; v < 3000; ++v)
        body += "  " + std::to_string(v * 0.25) + " " + std::to_string(-v) + " " + std::to_string(v % 17) + "\n";
    body += " }\n face 2999 {\n";
    // Faces whose number divides by 3 are quads with texture and UVs, the others triangles
    // without. The highest index is 2998 + 1 = 2999, the last of the 3000 vertices.
    for (int f = 0; f < 2999; ++f)
        body += f % 3 ? "  3 V(" + std::to_string(f) + " " + std::to_string(f + 1) + " 0) M(0)\n"
                      : "  4 V(" + std::to_string(f) + " 0 1 " + std::to_string(f + 1) + ") M(1) UV(0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8)\n";
    body += " }\n}\n" + std::string(kCube);
    const std::string text = document(body);
    // More than 128 KiB means at least three pieces of 64 KiB, so the text crosses a piece border
    // at least twice.
    ASSERT_GT(text.size(), 2u * 64 * 1024);
    // The two imports use different slots, since the second would otherwise replace the model it
    // is compared with.
    ASSERT_TRUE(importMqo(engine, 1, write("m.mqo", text)));
    ASSERT_TRUE(importMqoBytes(engine, 0, "m.mqo", text));
    ASSERT_NE(modelAt(engine, 1), nullptr);
    const ModelSlot& fromFile = *modelAt(engine, 1);
    const ModelSlot& fromBytes = model();
    ASSERT_EQ(fromFile.positionCount, fromBytes.positionCount);
    // 2999 faces of the large object and one of the cube.
    ASSERT_EQ(fromFile.faceCount, 3000);
    ASSERT_EQ(fromFile.faceCount, fromBytes.faceCount);
    EXPECT_EQ(fromFile.uvCount, fromBytes.uvCount);
    EXPECT_EQ(fromFile.groupCount, fromBytes.groupCount);
    EXPECT_EQ(fromFile.textures[1].fileName, fromBytes.textures[1].fileName);
    for (int p = 0; p < fromFile.positionCount; ++p) {
        // Compared exactly and not with a tolerance: the same digits must give the same bits on
        // both ways in.
        EXPECT_EQ(fromFile.positions[p].x, fromBytes.positions[p].x) << p;
        EXPECT_EQ(fromFile.positions[p].z, fromBytes.positions[p].z) << p;
    }
    for (int f = 0; f < fromFile.faceCount; ++f) {
        EXPECT_EQ(fromFile.faces[f].cornerCount, fromBytes.faces[f].cornerCount) << f;
        EXPECT_EQ(fromFile.faces[f].group, fromBytes.faces[f].group) << f;
        // The loop covers the fourth corner of triangles too, so corners a face does not use must
        // also match.
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(fromFile.faces[f].corners[k].position, fromBytes.faces[f].corners[k].position) << f;
            EXPECT_EQ(fromFile.faces[f].corners[k].uv, fromBytes.faces[f].corners[k].uv) << f;
        }
    }
}

TEST_F(MqoImport, TruncatedDocumentKeepsWhatWasRead) {
    // no Eof line and the face list cut short: the lines that are there are read
    const std::string text = crlf("Metasequoia Document\nFormat Text Ver 1.0\nObject \"a\" {\n vertex 3 {\n 0 0 0\n 1 0 0\n 0 1 0\n }\n face 4 {\n 3 V(0 1 2)\n");
    ASSERT_TRUE(import(text));
    EXPECT_EQ(model().faceCount, 1);
    EXPECT_EQ(model().positionCount, 3);
    // The triangle lies in the plane z = 0, so its normal runs along z and cannot have a z of 0
    // once computed.
    EXPECT_NE(model().faces[0].normal.z, 0.0f);  // normals were computed
}

}  // namespace
}  // namespace qv
