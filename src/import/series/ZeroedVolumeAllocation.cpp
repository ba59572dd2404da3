#include "import/series/ZeroedVolumeAllocation.h"

#include <itkImage.h>
#include <itkImportImageContainer.h>

#include "platform/system/ZeroedPages.h"

namespace {

using Container = itk::ImportImageContainer<itk::SizeValueType, float>;

// ITK's container with its allocation taken from zeroed pages. A buffer it
// did not map (its own fall-back, or one imported later) is released by ITK
// as usual.
class ZeroedPageContainer : public Container {
public:
    using Self = ZeroedPageContainer;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);
    itkTypeMacro(ZeroedPageContainer, ImportImageContainer);

protected:
    ZeroedPageContainer() = default;
    // The base destructor would release the buffer with its own, non-virtual
    // call, which does not know mapped pages.
    ~ZeroedPageContainer() override { ZeroedPageContainer::DeallocateManagedMemory(); }

    float* AllocateElements(ElementIdentifier size, bool) const override {
        // One mapping at a time: Reserve allocates the new buffer before it
        // releases the old one.
        if (!mapped) {
            const std::size_t bytes = static_cast<std::size_t>(size) * sizeof(float);
            if (void* pages = MapZeroedPages(bytes)) {
                mapped = static_cast<float*>(pages);
                mappedBytes = bytes;
                return mapped;
            }
        }
        return Container::AllocateElements(size, true);
    }

    void DeallocateManagedMemory() override {
        if (!mapped || GetImportPointer() != mapped || !GetContainerManageMemory()) {
            Container::DeallocateManagedMemory();
            return;
        }
        UnmapZeroedPages(mapped, mappedBytes);
        mapped = nullptr;
        mappedBytes = 0;
        SetImportPointer(nullptr);
        SetCapacity(0);
        SetSize(0);
    }

private:
    mutable float* mapped = nullptr;
    mutable std::size_t mappedBytes = 0;
};

}  // namespace

void AllocateZeroedVolume(itk::Image<float, 3>& volume) {
    volume.SetPixelContainer(ZeroedPageContainer::New());
    volume.Allocate(false);
}
