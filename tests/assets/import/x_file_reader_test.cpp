// The .x reader on small files: structure, the three forms of one content, and its limits.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "assets/import/x_file_reader.h"
#include "platform/compress/zlib_compression.h"
#include "tests/assets/import/x_test_files.h"

namespace qv {
namespace {

// Reads the bytes with an inflater at hand, so compressed files work as well. The span only views
// the string, which therefore has to outlive the call.
bool read(const std::string& bytes, XMesh& mesh, const XReadLimits& limits = {}) {
    ZlibCompression compression;
    const Result r =
        readXFile(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &compression, mesh, limits);
    // A failure must carry a message and a success must not. Every test that reads through this
    // helper checks that rule along the way.
    EXPECT_EQ(r.ok(), r.message.empty()) << r.message;
    return r.ok();
}

// Gives a braced list a type, because EXPECT_EQ cannot deduce one from bare braces.
std::vector<std::uint32_t> tri(std::initializer_list<std::uint32_t> v) { return v; }

// Vectors are compared as plain floats, which need no comparison operator of their own and print
// readably when a test fails.
std::vector<float> flat(const Vec3& v) { return {v.x, v.y, v.z}; }
std::vector<float> flat(const Vec2& v) { return {v.x, v.y}; }
// Lays the elements end to end through the overload for their type, so two Vec2 become four floats
// in the order x, y, x, y.
template <typename T>
std::vector<float> flat(const std::vector<T>& vs) {
    std::vector<float> out;
    for (const T& v : vs)
        for (float f : flat(v)) out.push_back(f);
    return out;
}

// Each triangle of a fan starts at the polygon's first corner. The pentagon 1, 4, 5, 2, 3 becomes
// (1, 4, 5), (1, 5, 2) and (1, 2, 3), and polygons follow each other in file order.
TEST(XReader, PolygonsBecomeFansInFileOrder) {
    const std::string file =
        "xof 0303txt 0032\n"
        "Mesh { 6; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, 2;0;0;, 2;1;0;;\n"
        " 3; 4;0,1,2,3;, 5;1,4,5,2,3;, 3;3,2,5;; }\n";
    XMesh m;
    ASSERT_TRUE(read(file, m));
    EXPECT_EQ(m.indices, tri({0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2, 1, 2, 3, 3, 2, 5}));
}

// Normals have their own index list per face. The second face uses vertices 0, 3, 1 with normals
// 0, 1, 1, so vertex 1 is needed with normal 0 and with normal 1. The second use gets a new vertex
// 4 at the end, and the face becomes 0, 3, 4.
TEST(XReader, AVertexUsedWithTwoNormalsBecomesTwoVertices) {
    // Vertex 1 is shared by two faces with different normals; vertex 0 by two faces with the same one.
    const std::string file =
        "xof 0303txt 0032\n"
        "Mesh { 4; 0;0;0;, 1;0;0;, 0;1;0;, 1;1;0;;\n"
        " 2; 3;0,1,2;, 3;0,3,1;;\n"
        " MeshNormals { 2; 0;0;1;, 0;1;0;; 2; 3;0,0,0;, 3;0,1,1;; }\n"
        " MeshTextureCoords { 4; 0;0;, 0.5;0;, 0;0.5;, 0.5;0.5;; }\n"
        "}\n";
    XMesh m;
    ASSERT_TRUE(read(file, m));
    ASSERT_EQ(m.positions.size(), 5u);
    EXPECT_EQ(m.indices, tri({0, 1, 2, 0, 3, 4}));
    EXPECT_EQ(flat(m.positions[4]), (std::vector<float>{1, 0, 0}));  // the copy of vertex 1
    EXPECT_EQ(flat(m.uvs[4]), (std::vector<float>{0.5f, 0}));
    EXPECT_EQ(flat(m.normals[1]), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(flat(m.normals[4]), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(flat(m.normals[3]), (std::vector<float>{0, 1, 0}));
}

// The mesh face has three corners and the normal face has four, so the normals cannot be matched
// to corners. The mesh still loads and its normals stay zero.
TEST(XReader, NormalsWhoseFacesDoNotMatchAreIgnored) {
    const std::string file =
        "xof 0303txt 0032\n"
        "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
        " MeshNormals { 1; 0;0;1;; 1; 4;0,0,0,0;; } }\n";
    XMesh m;
    ASSERT_TRUE(read(file, m));
    EXPECT_EQ(m.positions.size(), 3u);
    EXPECT_EQ(flat(m.normals[0]), (std::vector<float>{0, 0, 0}));
}

// The braces inside the comments and the quoted string are unbalanced on purpose. A reader that
// counted them would lose its place and miss the visible mesh. Optional ids in angle brackets
// after the opening brace are passed over as well.
TEST(XReader, TemplatesCommentsAndUnknownObjectsAreSkipped) {
    const std::string file =
        "xof 0302txt 0064\n"
        "// a comment with a brace {\n"
        "# another }\n"
        "template Strange { <11111111-2222-3333-4444-555555555555> DWORD n; array STRING s[n]; [...] }\n"
        "Header { 1; 0; 1; }\n"
        "Unknown u { \"a } in a string\"; Nested { 1; } Mesh hidden { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }\n"
        "Mesh shown { <01234567-89ab-cdef-0123-456789abcdef>\n"
        " 3; 0;0;0;, 1.5e+000;0;0;, 0;-1.#IND00;0;;\n"
        " 1; 3;0,1,2;;\n"
        " VertexDuplicationIndices { 3; 3; 0, 1, 2;; }\n"
        "}\n";
    XMesh m;
    ASSERT_TRUE(read(file, m));
    ASSERT_EQ(m.positions.size(), 3u);  // only the mesh outside the unknown object
    EXPECT_FLOAT_EQ(m.positions[1].x, 1.5f);
    EXPECT_FLOAT_EQ(m.positions[2].y, 0.0f);  // an invalid float written as text reads as 0
}

// The reference content for the other forms. Its header is exactly 16 characters, which tests cut
// off to get the body. The six quads give 12 triangles.
const char* kCubeText =
    "xof 0303txt 0032\n"
    "Frame Box { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0.5,0,1;; }\n"
    "Mesh Cube { 8; -1;-1;-1;, 1;-1;-1;, 1;1;-1;, -1;1;-1;, -1;-1;1;, 1;-1;1;, 1;1;1;, -1;1;1;;\n"
    " 6; 4;0,1,2,3;, 4;5,4,7,6;, 4;4,0,3,7;, 4;1,5,6,2;, 4;3,2,6,7;, 4;4,5,1,0;;\n"
    " MeshTextureCoords { 8; 0;0;, 1;0;, 1;1;, 0;1;, 0;0;, 1;0;, 1;1;, 0;1;; }\n"
    " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 8; 0;0;0;; 0;0;0;; TextureFilename { \"cube.png\"; } } }\n"
    "} }\n";

// The same cube as binary tokens; floats as float32 or float64 as the header says.
std::string cubeBinary(bool doubles) {
    // Repeats the content of kCubeText value by value, so a change to one has to be made in the
    // other.
    xtest::BinaryX b(doubles);
    // An extra definition that the text form does not have. It must leave no trace in the mesh.
    b.token(0x1f).name("Unused").open().guid().token(0x29).name("n").token(0x14).close();
    b.name("Frame").name("Box").open();
    b.name("FrameTransformMatrix").open().floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.5, 0, 1}).token(0x14).close();
    b.name("Mesh").name("Cube").open().ints({8});
    b.floats({-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1});
    // One face list is deliberately split into a list, a single integer and another list. The
    // reader has to take numbers one after another, regardless of how they are grouped.
    b.ints({6, 4, 0, 1, 2, 3, 4, 5, 4, 7, 6, 4, 4, 0, 3, 7, 4, 1, 5, 6, 2, 4, 3, 2, 6, 7}).integer(4).ints({4, 5, 1, 0});
    b.name("MeshTextureCoords").open().integer(8).floats({0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1}).close();
    b.name("MeshMaterialList").name("").open().ints({1, 1, 0});
    // Eleven values in one list: the four of the face colour, the power, and two colours of three,
    // as in the text form.
    b.name("Material").open().floats({1, 1, 1, 1, 8, 0, 0, 0, 0, 0, 0});
    b.name("TextureFilename").open().string("cube.png").close().close().close();
    b.close().close();
    // The header announces the width of the floats, so it has to agree with what the builder was
    // told to write.
    return b.file(doubles ? "xof 0303bin 0064" : "xof 0303bin 0032");
}

// Compares floats exactly. That works because the values in these files, such as -1, 0.5 and 1,
// have an exact form in both 32 and 64 bits. Normals are not compared.
void expectSameMesh(const XMesh& a, const XMesh& b, const char* what) {
    EXPECT_EQ(flat(a.positions), flat(b.positions)) << what;
    EXPECT_EQ(flat(a.uvs), flat(b.uvs)) << what;
    EXPECT_EQ(a.indices, b.indices) << what;
    EXPECT_EQ(a.textureNames, b.textureNames) << what;
}

TEST(XReader, TextBinaryAndCompressedFormsReadAlike) {
    XMesh text;
    ASSERT_TRUE(read(kCubeText, text));
    ASSERT_EQ(text.positions.size(), 8u);
    EXPECT_EQ(text.indices.size(), 36u);
    EXPECT_FLOAT_EQ(text.positions[0].y, -0.5f);  // the frame lifts the cube by half a unit
    EXPECT_EQ(text.textureNames, std::vector<std::string>{"cube.png"});

    const std::string binary32 = cubeBinary(false);
    const std::string binary64 = cubeBinary(true);
    // The body without its 16-character header, since compress() puts the header of the compressed
    // form in front.
    const std::string textBody = std::string(kCubeText).substr(16);
    // Each form must match the mesh read from plain text. The last one packs the same body in much
    // smaller pieces, so that names and numbers fall across block borders.
    const struct {
        const char* what;
        std::string bytes;
    } forms[] = {
        {"binary", binary32},
        {"binary float64", binary64},
        {"compressed text", xtest::compress("xof 0303tzip0032", textBody)},
        {"compressed binary", xtest::compress("xof 0303bzip0032", binary32.substr(16))},
        {"compressed in small blocks", xtest::compress("xof 0303tzip0032", textBody, 97)},
    };
    for (const auto& f : forms) {
        XMesh m;
        ASSERT_TRUE(read(f.bytes, m)) << f.what;
        expectSameMesh(m, text, f.what);
    }
}

TEST(XReader, ACompressedFileWithoutAnInflaterIsRefusedSayingSo) {
    // The text body is used under the binary header too. That does no harm here, because the file
    // is refused for the missing inflater before its content counts.
    const std::string textBody = std::string(kCubeText).substr(16);
    for (const char* header : {"xof 0303tzip0032", "xof 0303bzip0032"}) {
        const std::string bytes = xtest::compress(header, textBody);
        XMesh m;
        // Calls the reader directly, since the read() helper always passes an inflater.
        const Result r = readXFile(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), nullptr, m);
        EXPECT_EQ(r.kind, FailureKind::Unsupported) << header;
        EXPECT_EQ(r.message, kNoInflater) << header;
    }
    // A file that is not compressed needs none.
    XMesh plain;
    const std::string text(kCubeText);
    EXPECT_TRUE(readXFile(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), nullptr, plain));
}

TEST(XReader, CompressedBlocksReachBackIntoEarlierBlocks) {
    // A long mesh of repeated rows: later blocks are mostly matches into the blocks before them.
    std::string body = "\nMesh {\n 3000;\n";
    // The rows repeat every seven lines, so the packer finds matches far back. The last row ends
    // with a second semicolon in place of the comma, which closes the list.
    for (int i = 0; i < 3000; ++i) body += " 1.000000;2.000000;" + std::to_string(i % 7) + ".000000;" + (i < 2999 ? ",\n" : ";\n");
    body += " 1000;\n";
    for (int i = 0; i < 1000; ++i) body += " 3;" + std::to_string(3 * i) + "," + std::to_string(3 * i + 1) + "," +
                                           std::to_string(3 * i + 2) + (i < 999 ? ";,\n" : ";;\n");
    body += "}\n";
    // A block unpacks to at most 32768 bytes, so this size guarantees at least four of them. With
    // a shorter body the test could pass without ever reaching back into an earlier block.
    ASSERT_GT(body.size(), 3u * 32768u);
    XMesh plain, packed;
    ASSERT_TRUE(read("xof 0303txt 0032" + body, plain));
    ASSERT_TRUE(read(xtest::compress("xof 0303tzip0032", body), packed));
    expectSameMesh(packed, plain, "multi-block");
    EXPECT_EQ(packed.indices.size(), 3000u);
}

// The references name a material defined after the mesh, one that does not exist, and one that has
// no texture and is followed by an id. Three references give two names, so the result need not be
// as long as the list in the file.
TEST(XReader, MaterialReferencesReachNamedMaterialsAnywhere) {
    const std::string file =
        "xof 0303txt 0032\n"
        "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
        " MeshMaterialList { 3; 1; 0;; {Later} { Missing } { Early <00000000-0000-0000-0000-000000000000> } } }\n"
        "Material Later { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"later.png\"; } }\n"
        "Material Early { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\n";
    XMesh m;
    ASSERT_TRUE(read(file, m));
    EXPECT_EQ(m.textureNames, (std::vector<std::string>{"later.png", ""}));
}

TEST(XReader, TexturesComeFromFvfDataWhenTheMeshHasNoCoordinates) {
    // Format: position and one 1-D texture coordinate set; the data holds one word a vertex.
    const std::uint32_t quarter = 0x3e800000, three = 0x40400000;  // 0.25f, 3.0f
    xtest::BinaryX b;
    // The mesh itself has no MeshTextureCoords, so the coordinates can only come from the FVFData
    // object written next.
    b.name("Mesh").open().ints({3}).floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).ints({1, 3, 0, 1, 2});
    // The list holds the format, the number of data words and one word for each vertex. A
    // one-dimensional coordinate fills x and leaves y at 0.
    b.name("FVFData").open().ints({0x30102, 3, quarter, 0, three}).close().close();
    XMesh m;
    ASSERT_TRUE(read(b.file(), m));
    EXPECT_EQ(flat(m.uvs[0]), (std::vector<float>{0.25f, 0}));
    EXPECT_EQ(flat(m.uvs[2]), (std::vector<float>{3.0f, 0}));
}

// The extra data is optional, so a format that makes no sense costs only the coordinates. The mesh
// loads with all six uv values, two for each of three vertices, at 0.
TEST(XReader, FvfDataWithAnImpossibleFormatIsIgnored) {
    xtest::BinaryX b;
    b.name("Mesh").open().ints({3}).floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).ints({1, 3, 0, 1, 2});
    b.name("FVFData").open().ints({0xffffff00u, 3, 1, 2, 3}).close().close();
    XMesh m;
    ASSERT_TRUE(read(b.file(), m));
    EXPECT_EQ(flat(m.uvs), (std::vector<float>(6, 0.0f)));
}

TEST(XReader, LimitsDropWhatDoesNotFit) {
    const std::string file =
        "xof 0303txt 0032\n"
        "Mesh { 4; 0;0;0;, 1;0;0;, 0;1;0;, 1;1;0;; 3; 3;0,1,2;, 3;1,3,2;, 3;0,1,2;; }\n";
    // Going over a limit is not a failure. The read succeeds, keeps what comes first and counts
    // what was left out, so that a caller can report it.
    XReadLimits limits;
    limits.maxVertices = 3;
    limits.maxTriangles = 1;
    XMesh m;
    ASSERT_TRUE(read(file, m, limits));
    EXPECT_EQ(m.positions.size(), 3u);
    EXPECT_EQ(m.droppedVertices, 1u);
    EXPECT_EQ(m.indices, tri({0, 1, 2}));  // the face using vertex 3 and the one past the limit are left out
    EXPECT_EQ(m.droppedTriangles, 2u);
}

// The braces are balanced and the mesh inside is good, so the depth of 400 frames is the only
// reason to refuse. The mesh must also come back empty.
TEST(XReader, DeepNestingIsRefused) {
    std::string file = "xof 0303txt 0032\n";
    for (int i = 0; i < 400; ++i) file += "Frame {\n";
    file += "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n";
    for (int i = 0; i < 400; ++i) file += "}\n";
    XMesh m;
    EXPECT_FALSE(read(file, m));
    EXPECT_TRUE(m.positions.empty());
}

}  // namespace
}  // namespace qv
