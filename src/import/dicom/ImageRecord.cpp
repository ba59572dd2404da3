#include "import/dicom/ImageRecord.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcstack.h>
#include <dcmtk/dcmimgle/dcmimage.h>
// Colour pictures decode through dcmimage, which registers itself with the
// image library from this header.
#include <dcmtk/dcmimage/diregist.h>

#include <cstdio>
#include <functional>
#include <new>
#include <set>
#include <string>

#include "foundation/paths/NativePath.h"
#include "import/dicom/DicomFile.h"
#include "import/dicom/DicomText.h"
#include "import/dicom/DicomToolkit.h"
#include "import/dicom/PixelDataExtent.h"

namespace {

DcmTagKey Key(DicomTag tag) { return DcmTagKey(tag.group, tag.element); }

// The top-level element with the tag; null without data set or element.
DcmElement* FindElement(DcmDataset* dataset, DicomTag tag) {
    DcmElement* element = nullptr;
    if (!dataset || dataset->findAndGetElement(Key(tag), element).bad()) return nullptr;
    return element;
}

// Value number `index` of the element as GeometryNumber reads it; 0 without it.
float NumberAt(DcmElement* element, unsigned long index) {
    OFString value;
    if (!element || element->getOFString(value, index).bad()) return 0.0f;
    return GeometryNumber(String(value.c_str()));
}

// A picture of the first `count` frames (0: all), or none and why. Pixel
// data that cannot hold the picture its header claims never reaches a
// decoder. Partial access reads (and decompresses) the frames into DCMTK's
// own buffers, which it releases once the picture holds its values: the data
// set keeps its pixel data as filed, on disk or compressed, instead of a
// second, whole copy per image. The caller holds the record's lock.
std::shared_ptr<DicomImage> DecodeFrames(DcmDataset* dataset, unsigned long count, String& why) {
    if (!dataset) {
        why = "no pixel data";
        return nullptr;
    }
    why = PixelDataFault(*dataset);
    if (!why.empty()) return nullptr;
    try {
        auto picture = std::make_shared<DicomImage>(dataset, dataset->getOriginalXfer(),
                                                    CIF_UsePartialAccessToPixelData, 0UL, count);
        if (picture->getStatus() == EIS_Normal) return picture;
        why = DicomImage::getString(picture->getStatus());
    } catch (const std::bad_alloc&) {
        // A picture within the decoding limit can still outgrow the memory left.
        dataset->removeAllButOriginalRepresentations();
        why = "out of memory";
    }
    return nullptr;
}

// Values longer than this are read after parsing, all at once.
constexpr std::uint32_t FullReadLength = 32;

}  // namespace

ImageRecord::ImageRecord(const String& path) {
    // Every value is loaded at once: those in the parsed head from memory,
    // the rest (the pixel data) from the file.
    const DicomFileRead file = ReadDicomFile(path, FullReadLength, GroupLengths::Recalculated);
    dataset = file.dataset;
    if (dataset) dataset->loadAllDataIntoMemory();
}

ImageRecord::ImageRecord(std::shared_ptr<DcmDataset> dataset) : dataset(std::move(dataset)) {}

bool ImageRecord::HasDataset() const {
    std::lock_guard guard(lock);
    return dataset != nullptr;
}

String ImageRecord::GetString(DicomTag tag) const {
    std::lock_guard guard(lock);
    return dataset ? DicomTagString(*dataset, tag) : String();
}

std::uint16_t ImageRecord::GetUint16(DicomTag tag) const {
    std::lock_guard guard(lock);
    Uint16 value = 0;
    if (!dataset || dataset->findAndGetUint16(Key(tag), value).bad()) return 0;
    return value;
}

long ImageRecord::GetLongInt(DicomTag tag) const {
    std::lock_guard guard(lock);
    long value = 0;
    if (!dataset || dataset->findAndGetLongInt(Key(tag), value).bad()) return 0;
    return value;
}

float ImageRecord::GetNumber(DicomTag tag, unsigned long index) const {
    std::lock_guard guard(lock);
    return NumberAt(FindElement(dataset.get(), tag), index);
}

void ImageRecord::GetNumbers(DicomTag tag, std::span<float> values) const {
    std::lock_guard guard(lock);
    DcmElement* element = FindElement(dataset.get(), tag);
    for (std::size_t index = 0; index < values.size(); ++index) values[index] = NumberAt(element, index);
}

void ImageRecord::SetString(DicomTag tag, const String& text) {
    std::lock_guard guard(lock);
    DcmElement* element = nullptr;
    if (!dataset || dataset->findAndGetElement(Key(tag), element).bad() || !element) return;
    element->putString(text.c_str());
}

void ImageRecord::Remove(DicomTag tag) {
    std::lock_guard guard(lock);
    if (dataset) dataset->findAndDeleteElement(Key(tag), OFFalse, OFFalse);
}

std::shared_ptr<DicomImage> ImageRecord::CreateDicomImage() const {
    String why;
    return CreateDicomImage(why);
}

std::shared_ptr<DicomImage> ImageRecord::CreateDicomImage(String& why) const {
    RegisterDicomDecoders();
    std::lock_guard guard(lock);
    return DecodeFrames(dataset.get(), 0, why);
}

String ImageRecord::PictureFault() const {
    RegisterDicomDecoders();
    std::lock_guard guard(lock);
    // The first frame alone: decompressing every frame only to name a
    // failure would cost as much as a load.
    String why;
    DecodeFrames(dataset.get(), 1, why);
    return why;
}

bool ImageRecord::SaveFile(const String& path) const {
    std::lock_guard guard(lock);
    if (!dataset) return false;
    // Values left on disk are read as the write reaches them. When their
    // file has gone meanwhile, DCMTK writes them empty and still reports
    // success: such a value, not empty before and empty after, fails the
    // save, and the incomplete file is removed.
    // The write may delete elements (it recomputes group lengths, and a
    // file can carry a long one of its own), so the elements are found
    // again by walking the data set afterwards, never through the
    // pointers kept from before.
    std::set<const DcmObject*> onDisk;
    const auto forEachLeaf = [this](const std::function<void(DcmElement&)>& visit) {
        DcmStack stack;
        while (dataset->nextObject(stack, OFTrue).good())
            if (stack.top()->isLeaf()) visit(*static_cast<DcmElement*>(stack.top()));
    };
    forEachLeaf([&](DcmElement& element) {
        if (!element.valueLoaded() && element.getLength() != 0) onDisk.insert(&element);
    });
    // The file object borrows the data set for the write and gives it back:
    // a deep copy would read every value still on disk twice.
    const std::string native = ToNativePath(path);
    DcmFileFormat file(dataset.get(), OFFalse);
    const OFCondition status = file.saveFile(native.c_str());
    file.getAndRemoveDataset();
    if (status.bad()) return false;
    bool emptied = false;
    forEachLeaf([&](DcmElement& element) {
        if (onDisk.count(&element) != 0 && element.getLength() == 0) emptied = true;
    });
    if (emptied) std::remove(native.c_str());
    return !emptied;
}

void ImageRecord::Use(const std::function<void(DcmDataset*)>& use) const {
    std::lock_guard guard(lock);
    use(dataset.get());
}
