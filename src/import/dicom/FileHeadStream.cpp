#include "import/dicom/FileHeadStream.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmdata/dcistrma.h>
#include <dcmtk/dcmdata/dcistrmf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "foundation/paths/NativePath.h"
#include "platform/files/ReadOnlyFile.h"

struct FileHead {
    // The first `size` bytes of the file.
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    offile_off_t fileSize = 0;
};

namespace {

// The first read: enough for the attributes of a common image, whose pixel
// data the parse skips without reading. A longer header grows the head as
// the parse reads on, up to HeadBytes; beyond that, values are read from the
// file when they are needed.
constexpr std::size_t FirstReadBytes = 4 * 1024;
constexpr std::size_t HeadBytes = 64 * 1024;

// Reads the head of one file for the parse and grows it while the parse
// reads past its end; the file stays open for that until the parse is done.
class HeadReader {
public:
    explicit HeadReader(const String& path) : nativePath(WithNativeSeparators(path)) {
        // Files come from listings: they mostly exist as spelled, and the
        // case is mended only when they do not.
        file.emplace(nativePath);
        if (!file->IsOpen() && file->NotFound()) {
            std::string mended = ToNativePath(path);
            if (mended != nativePath) {
                nativePath = std::move(mended);
                file.emplace(nativePath);
            }
        }
        const std::int64_t fileSize = file->Size();
        if (fileSize < 0) return;
        auto read = std::make_shared<FileHead>();
        const auto first = std::size_t(std::min<std::int64_t>(fileSize, std::int64_t(FirstReadBytes)));
        read->bytes = std::make_unique_for_overwrite<char[]>(first);
        const std::int64_t got = file->ReadAt(0, read->bytes.get(), first);
        if (got < 0) return;
        read->size = std::size_t(got);
        // A file cut since its size was taken ends where the read did.
        read->fileSize = read->size < first ? offile_off_t(read->size) : offile_off_t(fileSize);
        if (offile_off_t(read->size) >= read->fileSize) file.reset();
        head = std::move(read);
    }

    const std::shared_ptr<FileHead>& Head() const { return head; }
    // The native path the head was read from.
    const std::string& NativePath() const { return nativePath; }

    // Grows the head to hold `end` bytes where the file and HeadBytes allow;
    // false when a read fails, which leaves the head as it was.
    bool GrowTo(offile_off_t end) {
        if (!file || !head) return true;
        const auto limit = std::size_t(std::min<offile_off_t>(head->fileSize, offile_off_t(HeadBytes)));
        if (end <= offile_off_t(head->size) || head->size >= limit) return true;
        const std::size_t size = std::min(limit, std::max(std::size_t(end), head->size * 2));
        auto grown = std::make_unique_for_overwrite<char[]>(size);
        std::memcpy(grown.get(), head->bytes.get(), head->size);
        const std::size_t wanted = size - head->size;
        if (file->ReadAt(std::int64_t(head->size), grown.get() + head->size, wanted) != std::int64_t(wanted))
            return false;
        head->bytes = std::move(grown);
        head->size = size;
        if (size == limit) file.reset();
        return true;
    }

private:
    std::string nativePath;
    std::optional<platform::ReadOnlyFile> file;
    std::shared_ptr<FileHead> head;
};

// Reads from the head while the position lies in it, and from the file
// beyond; the file is opened only when a read goes past the head.
class FileHeadProducer : public DcmProducer {
public:
    // `reader`, when given, grows the head while this producer reads past it.
    FileHeadProducer(std::shared_ptr<const FileHead> head, const OFFilename& name, offile_off_t offset,
                     HeadReader* reader)
        : head(std::move(head)), reader(reader), name(name), position(offset) {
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
        if (reader && !reader->GrowTo(position + length)) {
            condition = EC_InvalidStream;
            return 0;
        }
        const auto headSize = offile_off_t(head->size);
        if (position < headSize) {
            done = std::min(length, headSize - position);
            std::memcpy(target, head->bytes.get() + position, std::size_t(done));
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
    HeadReader* reader;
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
        : DcmInputStream(&producer), producer(head, name, offset, nullptr), weakHead(head), name(name),
          offset(offset) {}

    // The parse's stream: it reads the head with `reader`, which it keeps.
    FileHeadInputStream(std::unique_ptr<HeadReader> headReader, const OFFilename& name)
        : DcmInputStream(&producer), producer(headReader->Head(), name, 0, headReader.get()),
          weakHead(headReader->Head()), name(name), offset(0), reader(std::move(headReader)) {}

    // A deflated stream has a filter in front of the producer: its positions
    // are not file offsets, and DCMTK then reads every value at once.
    DcmInputStreamFactory* newFactory() const override;

private:
    FileHeadProducer producer;
    std::weak_ptr<const FileHead> weakHead;
    OFFilename name;
    offile_off_t offset;
    std::unique_ptr<HeadReader> reader;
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

std::unique_ptr<DcmInputStream> OpenFileHeadStream(const String& path, std::shared_ptr<const FileHead>& head) {
    auto reader = std::make_unique<HeadReader>(path);
    head = reader->Head();
    const OFFilename name(reader->NativePath().c_str());
    return std::make_unique<FileHeadInputStream>(std::move(reader), name);
}
