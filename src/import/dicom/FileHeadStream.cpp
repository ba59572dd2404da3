#include "import/dicom/FileHeadStream.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmdata/dcistrma.h>
#include <dcmtk/dcmdata/dcistrmf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

struct FileHead {
    std::vector<char> bytes;
    offile_off_t fileSize = 0;
};

namespace {

// Enough for the attributes of any common image: what lies beyond (pixel
// data, large private blocks) is read from the file when it is needed.
constexpr std::size_t HeadBytes = 64 * 1024;

std::shared_ptr<FileHead> ReadHead(const std::string& nativePath) {
    std::FILE* file = std::fopen(nativePath.c_str(), "rb");
    if (!file) return nullptr;
    auto head = std::make_shared<FileHead>();
    head->bytes.resize(HeadBytes);
    const std::size_t read = std::fread(head->bytes.data(), 1, head->bytes.size(), file);
    head->bytes.resize(read);
    bool sized = read < HeadBytes && !std::ferror(file);
    if (sized) {
        head->fileSize = offile_off_t(read);
    } else if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        sized = size >= 0;
        head->fileSize = size;
    }
    std::fclose(file);
    return sized ? head : nullptr;
}

// Reads from the head while the position lies in it, and from the file
// beyond; the file is opened only when a read goes past the head.
class FileHeadProducer : public DcmProducer {
public:
    FileHeadProducer(std::shared_ptr<const FileHead> head, const OFFilename& name, offile_off_t offset)
        : head(std::move(head)), name(name), position(offset) {
        if (!this->head) condition = EC_InvalidStream;
    }

    OFBool good() const override { return condition.good(); }
    OFCondition status() const override { return condition; }
    OFBool eos() override { return !head || position >= head->fileSize; }
    offile_off_t avail() override { return head ? std::max<offile_off_t>(0, head->fileSize - position) : 0; }

    offile_off_t read(void* buffer, offile_off_t length) override {
        if (!good() || length <= 0) return 0;
        auto* target = static_cast<char*>(buffer);
        offile_off_t done = 0;
        const auto headSize = offile_off_t(head->bytes.size());
        if (position < headSize) {
            done = std::min(length, headSize - position);
            std::memcpy(target, head->bytes.data() + position, std::size_t(done));
            position += done;
        }
        if (done < length && position < head->fileSize) {
            DcmFileProducer* rest = FileAtPosition();
            if (!rest) return done;
            const offile_off_t more = rest->read(target + done, length - done);
            position += more;
            filePosition += more;
            done += more;
        }
        return done;
    }

    offile_off_t skip(offile_off_t length) override {
        const offile_off_t skipped = std::max<offile_off_t>(0, std::min(length, avail()));
        position += skipped;
        return skipped;
    }

    void putback(offile_off_t count) override { position -= std::min(count, position); }

private:
    // The file producer moved to the current position; opened on first use.
    DcmFileProducer* FileAtPosition() {
        if (!file) {
            file.emplace(name, position);
            filePosition = position;
        } else if (position > filePosition) {
            filePosition += file->skip(position - filePosition);
        } else if (position < filePosition) {
            file->putback(filePosition - position);
            filePosition = position;
        }
        if (!file->good() || filePosition != position) {
            condition = file->status().bad() ? file->status() : EC_InvalidStream;
            return nullptr;
        }
        return &*file;
    }

    std::shared_ptr<const FileHead> head;
    OFFilename name;
    offile_off_t position;
    std::optional<DcmFileProducer> file;
    offile_off_t filePosition = 0;
    OFCondition condition = EC_Normal;
};

class FileHeadInputStream : public DcmInputStream {
public:
    // The producer exists before the base uses it: the base only keeps the
    // pointer while constructing, as with DCMTK's own file stream.
    FileHeadInputStream(std::shared_ptr<const FileHead> head, const OFFilename& name, offile_off_t offset)
        : DcmInputStream(&producer), producer(head, name, offset), weakHead(head), name(name), offset(offset) {}

    // A deflated stream has a filter in front of the producer: its positions
    // are not file offsets, and DCMTK then reads every value at once.
    DcmInputStreamFactory* newFactory() const override;

private:
    FileHeadProducer producer;
    std::weak_ptr<const FileHead> weakHead;
    OFFilename name;
    offile_off_t offset;
};

// Reads a value left on disk from the head while it is held, from the file
// otherwise.
class FileHeadStreamFactory : public DcmInputFileStreamFactory {
public:
    FileHeadStreamFactory(const OFFilename& name, offile_off_t offset, std::weak_ptr<const FileHead> head)
        : DcmInputFileStreamFactory(name, offset), head(std::move(head)) {}

    DcmInputStream* create() const override {
        if (std::shared_ptr<const FileHead> held = head.lock())
            return new FileHeadInputStream(std::move(held), getFilename(), getOffset());
        return DcmInputFileStreamFactory::create();
    }

    DcmInputStreamFactory* clone() const override { return new FileHeadStreamFactory(*this); }

private:
    std::weak_ptr<const FileHead> head;
};

DcmInputStreamFactory* FileHeadInputStream::newFactory() const {
    if (currentProducer() != &producer) return nullptr;
    return new FileHeadStreamFactory(name, offset + tell(), weakHead);
}

}  // namespace

std::unique_ptr<DcmInputStream> OpenFileHeadStream(const std::string& nativePath,
                                                   std::shared_ptr<const FileHead>& head) {
    head = ReadHead(nativePath);
    return std::make_unique<FileHeadInputStream>(head, OFFilename(nativePath.c_str()), 0);
}
