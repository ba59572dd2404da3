// The private dictionary entries: what implicit-VR files read with them, and
// that they are entered once however often a directory is made.
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcdicent.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <gtest/gtest.h>

#include <ostream>

#include "import/dicom/DicomFile.h"
#include "import/dicom/DicomText.h"
#include "import/dicom/DicomToolkit.h"
#include "import/support/DicomFixtures.h"

using namespace importtest;

namespace {

// The lock covers only the lookup. The pointer returned still belongs to the dictionary and is
// good until its entry is replaced. It is null when there is no entry, and the null creator asks
// for entries made without a private creator.
const DcmDictEntry* EntryOf(Uint16 group, Uint16 element) {
    const DcmDataDictionary& dictionary = dcmDataDict.rdlock();
    const DcmDictEntry* entry = dictionary.findEntry(DcmTagKey(group, element), nullptr);
    dcmDataDict.rdunlock();
    return entry;
}

struct PrivateCase {
    const char* name;
    DicomTag tag;
    DcmEVR vr;
    const char* tagName;
    const char* value;
};

void PrintTo(const PrivateCase& c, std::ostream* out) { *out << c.name; }

class ImplicitPrivateTable : public ::testing::TestWithParam<PrivateCase> {};

TEST_P(ImplicitPrivateTable, ReadsTheDictionaryVrAndName) {
    // Has to come before the read: implicit VR files store no VR, so the parser takes it from the
    // dictionary as it stands at that moment.
    NewDirectory();
    const std::shared_ptr<DcmDataset> dataset = ReadDicomDataset(Fixture("filing/implicit-private.dcm"), 16);
    ASSERT_TRUE(dataset);
    // The data set keeps ownership of the element found, so it must outlive this pointer.
    DcmElement* element = nullptr;
    const DicomTag tag = GetParam().tag;
    ASSERT_TRUE(dataset->findAndGetElement(DcmTagKey(tag.group, tag.element), element).good());
    EXPECT_EQ(element->getTag().getEVR(), GetParam().vr);
    // A copy is needed because getTagName is not a const method, while getTag gives a const
    // reference.
    DcmTag read = element->getTag();
    EXPECT_STREQ(read.getTagName(), GetParam().tagName);
    EXPECT_EQ(DicomTagString(*dataset, tag), GetParam().value);
}

// The FL values are stored as binary floats and must turn into text without decimals, 1000 and
// 800, whereas the DS value is already text.
const PrivateCase PrivateCases[] = {
    {"GeGradientX", {0x0019, 0x10BB}, EVR_DS, "Diffusion Gradient Orientation X", "0.25"},
    {"GeBValue", {0x0043, 0x1039}, EVR_FL, "Diffusion b-value", "1000"},
    {"PhilipsBValue", {0x2001, 0x1003}, EVR_FL, "Diffusion b-value", "800"},
};

INSTANTIATE_TEST_SUITE_P(PrivateDictionary, ImplicitPrivateTable, ::testing::ValuesIn(PrivateCases),
                         [](const ::testing::TestParamInfo<PrivateCase>& info) { return info.param.name; });

// Compares addresses, not contents: an equal entry made anew would look the same but leave earlier
// pointers dangling.
TEST(PrivateDictionary, EntriesAreEnteredOncePerProcess) {
    NewDirectory();
    const DcmDictEntry* first = EntryOf(0x0018, 0x9087);
    ASSERT_TRUE(first);
    EXPECT_STREQ(first->getTagName(), "Diffusion b-value");
    EXPECT_STREQ(first->getStandardVersion(), "private");
    EXPECT_EQ(first->getVMMax(), 1);
    // A second entry would replace (and delete) the first.
    NewDirectory();
    // Calling it directly as well shows that the guard against repeats lies in this function or
    // below it, not just in the making of a directory.
    AddPrivateDictionaryEntries();
    EXPECT_EQ(EntryOf(0x0018, 0x9087), first);
    EXPECT_EQ(EntryOf(0x2005, 0x10B2)->getEVR(), EVR_FL);
    EXPECT_STREQ(EntryOf(0x0029, 0x1010)->getTagName(), "Seimens Shadow Info");
}

}  // namespace
