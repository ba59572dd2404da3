// The byte checks made before a VTK reader sees a mesh file: what each
// accepts and what it refuses, with the reason it gives.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "gl/meshes/MeshFileChecks.h"

namespace {

using Check = std::string (*)(std::string_view);

// One row of the table. A check takes the bytes of a whole file and returns its complaint as text,
// or an empty string when it has none, so OBJ, STL and legacy VTK files can share one test body.
struct Case {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    Check check;
    // A std::string and not a plain pointer, since binary files contain NUL bytes and their length
    // has to travel with them.
    std::string bytes;
    // Empty when the bytes pass; otherwise a piece of the reason.
    const char* refusal;
};

// The stated count and the number of triangles present are separate, so that a file can lie about
// itself. The size is 80 bytes of header, 4 of count and 50 per triangle. BinaryStl(1, 2) states
// one triangle and carries two, which leaves 50 bytes over and passes. BinaryStl(3, 2) with 49
// bytes added is 84 + 100 + 49 = 233 bytes long, one short of the 234 that three triangles need,
// and is refused.
std::string BinaryStl(std::uint32_t stated, std::size_t triangles) {
    // Zeros, so the header doesn't begin with the word "solid" that opens an ASCII file.
    std::string bytes(80, '\0');
    // Lowest byte first, whatever the byte order of the machine: 0x7FFFFFFF is written as FF FF FF
    // 7F.
    for (int i = 0; i < 4; ++i) bytes += char(stated >> (8 * i));
    // Each triangle has twelve 4-byte floats, for the normal and three corners, and a 2-byte
    // attribute. Their values don't matter here, just their size.
    bytes += std::string(triangles * 50, '\0');
    return bytes;
}

// A triangle with texture coordinates, then "usemtl" and what follows it
// (at line 8).
std::string TexturedTriangleWithMaterial(const std::string& afterKeyword) {
    // Nothing is put between the keyword and what follows, so each caller brings its own separator
    // and can try a blank, a tab or a vertical tab. The separators don't count towards the name: a
    // blank, a tab and 111 letters pass, while a vertical tab and 112 letters are refused. A name
    // also ends at the next blank, so 60 letters, a vertical tab and 60 more count as 60 and pass.
    return "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\nusemtl" + afterKeyword + "\n";
}

// Failure messages then show the row's name; some rows hold unprintable bytes that would be of no
// help there.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class MeshFileCheck : public testing::TestWithParam<Case> {};

TEST_P(MeshFileCheck, AcceptsOrRefusesWithItsReason) {
    const Case& c = GetParam();
    const std::string problem = c.check(c.bytes);
    // Rows that should pass need a branch of their own: searching for an empty string succeeds in
    // any text, so the check below would accept every complaint for them.
    if (std::string_view(c.refusal).empty()) {
        EXPECT_EQ(problem, "");
    } else {
        // Looks for a piece of the reason, so the wording around it may change freely. An empty
        // answer fails here too, as a non-empty piece is not found in it. The whole reason is
        // printed, which shows whether the file was refused on other grounds.
        EXPECT_NE(problem.find(c.refusal), std::string::npos) << "reason: " << problem;
    }
}

// A literal that contains a NUL needs its length spelled out, or the string would end at that NUL:
// "v 0 0 0", a NUL and a newline make 9. In legacy files the numbers after POLYGONS depend on the
// version. Up to 4.2, "1 4" means one cell and four values, the cell's length included. In 5.1, "2
// 3" means two offsets and three point ids, which is one triangle. Where a row has several things
// wrong, its reason also fixes which one is reported: "f 1/2" names missing points, yet the
// complaint is about too few corners.
const Case Cases[] = {
    // OBJ
    {"ObjTriangleWithAllCornerForms", ObjFileProblem,
     "# comment\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\n"
     "f 1 2 3\nf 1/1 2/2 3/3\nf 1//1 2//1 3//1\nf 1/1/1 2/2/1 3/3/1\n", ""},
    {"ObjLinesPointsMaterialsAndGroups", ObjFileProblem,
     "mtllib a.mtl\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0 1.0\r\no thing\ng part\nusemtl red\ns 1\n"
     "f 1 2 3\nl 1 2 3\np 1\n", ""},
    {"ObjContinuedFace", ObjFileProblem, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 \\\n 3\n", ""},
    {"ObjNumbersInEveryForm", ObjFileProblem, "v -1.5e3 +2 .5\nv nan inf 1\nv 1 2 3\nf 3 2 1\n", ""},
    {"ObjFaceNamingAPointNotGiven", ObjFileProblem, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "line 4"},
    {"ObjFaceBeforeItsPoints", ObjFileProblem, "f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n", "line 1"},
    {"ObjTextureIndexWithoutTextureCoordinates", ObjFileProblem, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2/1 3/1\n",
     "'1/1' naming nothing"},
    {"ObjMalformedFaceOfOneCorner", ObjFileProblem, "f 1/2", "too few corners"},
    {"ObjNormalIndexBeyondNormals", ObjFileProblem, "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//2 3//1\n",
     "'2//2'"},
    {"ObjZeroAndRelativeIndices", ObjFileProblem, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -1 -2 -3\n", "'-1'"},
    {"ObjIndexZero", ObjFileProblem, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "'0'"},
    {"ObjHugeIndex", ObjFileProblem, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999999999999999999\n", "line 4"},
    {"ObjMixedCornerForms", ObjFileProblem, "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2 3\n", "'2'"},
    {"ObjTrailingTextInACorner", ObjFileProblem, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3x\n", "'3x'"},
    {"ObjLineWithANormal", ObjFileProblem, "v 0 0 0\nv 1 0 0\nvn 0 0 1\nl 1//1 2//1\n", "'1//1'"},
    {"ObjVertexWithoutCoordinates", ObjFileProblem, "v\nl 1 1\nusemtl \x02", "malformed 'v' at line 1"},
    {"ObjVertexWithAWord", ObjFileProblem, "v 1 2 z\n", "malformed 'v'"},
    {"ObjFaceOfTwoCorners", ObjFileProblem, "v 0 0 0\nv 1 0 0\nf 1 2\n", "too few corners"},
    {"ObjNulByte", ObjFileProblem, std::string("v 0 0 0\0\n", 9), "NUL"},
    {"ObjMaterialNameOf111Characters", ObjFileProblem, TexturedTriangleWithMaterial(" \t" + std::string(111, 'm')), ""},
    {"ObjMaterialNameOf112Characters", ObjFileProblem, TexturedTriangleWithMaterial(" " + std::string(112, 'm')),
     "a material name of 112 characters (at most 111) at line 8"},
    {"ObjMaterialNameEndsAtABlank", ObjFileProblem,
     TexturedTriangleWithMaterial(" " + std::string(60, 'm') + "\v" + std::string(60, 'm')), ""},
    {"ObjMaterialNameAfterAVerticalTab", ObjFileProblem, TexturedTriangleWithMaterial("\v" + std::string(112, 'm')),
     "112 characters"},
    // STL
    {"StlBinaryOfItsStatedSize", StlFileProblem, BinaryStl(2, 2), ""},
    {"StlBinaryWithTrailingBytes", StlFileProblem, BinaryStl(1, 2), ""},
    {"StlBinaryCountOfTwoToThe31", StlFileProblem, BinaryStl(0x7FFFFFFF, 1), "2147483647"},
    {"StlBinaryCountOneTooMany", StlFileProblem, BinaryStl(3, 2) + std::string(49, '\0'), "beyond"},
    {"StlShorterThanItsHeader", StlFileProblem, std::string(83, '\0'), "84-byte header"},
    {"StlAscii", StlFileProblem, "solid a\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n"
                                 "   vertex 1 0 0\n   vertex 0 1 0\n  endloop\n endfacet\nendsolid a\n", ""},
    {"StlSolidHeaderWithBinaryBytes", StlFileProblem, "solid \x01\x02" + std::string(72, ' ') + "\xff\xff\xff\x7f",
     "beyond"},
    {"StlTextThatIsNoSolid", StlFileProblem, std::string(100, 'a'), "beyond"},
    {"StlEmpty", StlFileProblem, "", "empty"},
    // VTK legacy
    {"LegacyAsciiVersion42", LegacyPolyDataProblem,
     "# vtk DataFile Version 4.2\nt\nASCII\nDATASET POLYDATA\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\n"
     "POLYGONS 1 4\n3 0 1 2\nPOINT_DATA 3\nSCALARS s float 1\nLOOKUP_TABLE default\n1 2 3\n"
     "NORMALS n float\n0 0 1 0 0 1 0 0 1\nCELL_DATA 1\nFIELD FieldData 2\nids 1 1 int\n7\nNULL_ARRAY\n", ""},
    {"LegacyAsciiVersion51WithMetadata", LegacyPolyDataProblem,
     "# vtk DataFile Version 5.1\nt\nASCII\nDATASET POLYDATA\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\n\n"
     "METADATA\nINFORMATION 1\nNAME L2_NORM_RANGE LOCATION vtkDataArray\nDATA 2 0 1\n\n"
     "POLYGONS 2 3\nOFFSETS vtktypeint64\n0 3\nCONNECTIVITY vtktypeint64\n0 1 2\n", ""},
    {"LegacyBinaryVersion51", LegacyPolyDataProblem,
     std::string("# vtk DataFile Version 5.1\nt\nBINARY\nDATASET POLYDATA\nPOINTS 1 float\n") + std::string(12, '\n') +
         "\nPOLYGONS 1 0\nOFFSETS vtktypeint64\n" + std::string(8, '\0') + "\nCONNECTIVITY vtktypeint64\n\n", ""},
    {"LegacyPolygonIdsBeyondPointsAreLeftToTheOutputCheck", LegacyPolyDataProblem,
     "# vtk DataFile Version 3.0\nt\nASCII\nDATASET POLYDATA\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\n"
     "POLYGONS 1 4\n3 0 1 7\n", ""},
    {"LegacySectionWithoutData", LegacyPolyDataProblem,
     "# vtk DataFile Version\n\nASCII\nDATASET POLYDATA\nPOLYGONS 1 3", "fewer values than polygons"},
    {"LegacyPointsBeyondTheBytes", LegacyPolyDataProblem,
     "# vtk DataFile Version 3.0\nt\nASCII\nDATASET POLYDATA\nPOINTS 2000000000 float\n0 0 0\n", "POINTS"},
    {"LegacyBinaryPointsOneByteShort", LegacyPolyDataProblem,
     "# vtk DataFile Version 3.0\nt\nBINARY\nDATASET POLYDATA\nPOINTS 1 float\n" + std::string(11, '\0'), "POINTS"},
    {"LegacyOffsetsMissing", LegacyPolyDataProblem,
     "# vtk DataFile Version 5.1\nt\nASCII\nDATASET POLYDATA\nPOINTS 1 float\n0 0 0\nPOLYGONS 2 3\n0 3\n",
     "no offsets"},
    {"LegacyScalarsBeyondTheBytes", LegacyPolyDataProblem,
     "# vtk DataFile Version 3.0\nt\nASCII\nDATASET POLYDATA\nPOINT_DATA 100000\nSCALARS s float\n"
     "LOOKUP_TABLE default\n1 2 3\n", "SCALARS"},
    {"LegacyFieldArrayBeyondTheBytes", LegacyPolyDataProblem,
     "# vtk DataFile Version 3.0\nt\nASCII\nDATASET POLYDATA\nFIELD f 1\na 3 1000000 double\n1\n", "FIELD"},
    {"LegacyPolygonValueNotANumber", LegacyPolyDataProblem,
     "# vtk DataFile Version 3.0\nt\nASCII\nDATASET POLYDATA\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\n"
     "POLYGONS 1 4\n3 0 1 PO", "a malformed value in polygons"},
    {"LegacyPointNotANumber", LegacyPolyDataProblem,
     "# vtk DataFile Version 3.0\nt\nASCII\nDATASET POLYDATA\nPOINTS 1 float\n0 nan 0\n", "malformed value in POINTS"},
    {"LegacyFloatBeyondItsRange", LegacyPolyDataProblem,
     "# vtk DataFile Version 3.0\nt\nASCII\nDATASET POLYDATA\nPOINTS 1 float\n0 1e39 0\n", "malformed value"},
    {"LegacyIntBeyondItsRange", LegacyPolyDataProblem,
     "# vtk DataFile Version 3.0\nt\nASCII\nDATASET POLYDATA\nPOINT_DATA 1\nSCALARS s int\n"
     "LOOKUP_TABLE default\n2147483648\n", "malformed value in SCALARS"},
    {"LegacyCellLongerThanItsList", LegacyPolyDataProblem,
     "# vtk DataFile Version 3.0\nt\nASCII\nDATASET POLYDATA\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\n"
     "POLYGONS 1 4\n100 0 1 2\n", "a cell longer"},
    {"LegacyCellCountNotTheStatedOne", LegacyPolyDataProblem,
     "# vtk DataFile Version 3.0\nt\nASCII\nDATASET POLYDATA\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\n"
     "POLYGONS 2 4\n3 0 1 2\n", "another number of cells"},
    {"LegacyBinaryCellLongerThanItsList", LegacyPolyDataProblem,
     "# vtk DataFile Version 3.0\nt\nBINARY\nDATASET POLYDATA\nPOLYGONS 1 2\n" + std::string("\0\0\0\x07\0\0\0\0", 8),
     "a cell longer"},
    {"LegacyVersionWithoutAMinorIsOldFormat", LegacyPolyDataProblem,
     "# vtk DataFile Version 5.x\nt\nASCII\nDATASET POLYDATA\nPOINTS 1 float\n0 0 0\nPOLYGONS 2 3\n"
     "OFFSETS vtktypeint64\n0 3\nCONNECTIVITY vtktypeint64\n0 0 0\n", "malformed value in polygons"},
    {"LegacyNulBeforeTheVersion", LegacyPolyDataProblem,
     std::string("# vtk DataFile Version\0 5.1\nt\nASCII\nDATASET POLYDATA\n", 53), "NUL byte in the header"},
    {"LegacyVersionGluedToAWord", LegacyPolyDataProblem,
     "# vtk DataFile Versionx 5.1\nt\nASCII\nDATASET POLYDATA\nPOINTS 1 float\n0 0 0\nPOLYGONS 2 3\n"
     "OFFSETS vtktypeint64\n0 3\nCONNECTIVITY vtktypeint64\n0 0 0\n", "malformed value in polygons"},
    {"LegacyVersionTooLong", LegacyPolyDataProblem, "# vtk DataFile Version 5.99999999999\nt\nASCII\n",
     "unreadable version"},
    {"LegacyFormWordFollowedBySections", LegacyPolyDataProblem,
     "# vtk DataFile Version 3.0\nt\nBINARY POINTS 99999999 float\n", "POINTS"},
    {"LegacyScalarsWithComponents", LegacyPolyDataProblem,
     "# vtk DataFile Version 3.0\nt\nASCII\nDATASET POLYDATA\nPOINT_DATA 1\nSCALARS s float 2\n"
     "LOOKUP_TABLE default\n1 2\n", ""},
    {"LegacyMetadataCountBeyondTheFile", LegacyPolyDataProblem,
     "# vtk DataFile Version 5.1\nt\nASCII\nDATASET POLYDATA\nPOINTS 1 float\n0 0 0\nMETADATA\n"
     "INFORMATION 1\nNAME L2_NORM_RANGE LOCATION vtkDataArray\nDATA 2000000000 0 1\n\n", "METADATA"},
    {"LegacyMetadataNotAfterAnArray", LegacyPolyDataProblem,
     "# vtk DataFile Version 5.1\nt\nASCII\nDATASET POLYDATA\nPOINT_DATA 1\nMETADATA\n\n", "METADATA"},
    {"LegacyMetadataSharingALine", LegacyPolyDataProblem,
     "# vtk DataFile Version 5.1\nt\nASCII\nDATASET POLYDATA\nPOINTS 1 float\n0 0 0 METADATA\n\n", "METADATA"},
    {"LegacyMetadataWithAnUnknownLine", LegacyPolyDataProblem,
     "# vtk DataFile Version 5.1\nt\nASCII\nDATASET POLYDATA\nPOINTS 1 float\n0 0 0\nMETADATA\nNOTHING\n\n",
     "METADATA"},
    {"LegacyMetadataComponentNames", LegacyPolyDataProblem,
     "# vtk DataFile Version 5.1\nt\nASCII\nDATASET POLYDATA\nPOINTS 1 float\n0 0 0\nMETADATA\nCOMPONENT_NAMES\n"
     "x\ny\nz\n\nPOLYGONS 1 0\nOFFSETS vtktypeint64\n0\nCONNECTIVITY vtktypeint64\n", ""},
    {"LegacyUnknownSection", LegacyPolyDataProblem,
     "# vtk DataFile Version 3.0\nt\nASCII\nDATASET POLYDATA\nBLOCKS 3\n", "unknown section 'blocks'"},
    {"LegacyUnknownValueType", LegacyPolyDataProblem,
     "# vtk DataFile Version 3.0\nt\nBINARY\nDATASET POLYDATA\nPOINTS 1 string\nabc\n", "unknown value type"},
    {"LegacyOtherDataSet", LegacyPolyDataProblem,
     "# vtk DataFile Version 3.0\nt\nASCII\nDATASET STRUCTURED_POINTS\n", "POLYDATA"},
    {"LegacyNoHeader", LegacyPolyDataProblem, "not a VTK file", "header"},
    {"LegacyNeitherAsciiNorBinary", LegacyPolyDataProblem, "# vtk DataFile Version 3.0\nt\nTEXT\n", "ASCII"},
};

// ValuesIn makes one test per row, so a new case needs just a new row in the table. The lambda
// names each test after its row, where GoogleTest would otherwise use the row's number, which
// shifts when a row is put in above it.
INSTANTIATE_TEST_SUITE_P(Files, MeshFileCheck, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
