/*
 * Builds a container holding one bitmap, image, string and wave list, and routes each list's
 * change through ListChanged to the container's own change event. VfxGlobalContainer makes one
 * container lazily, tracks it through g_global and treats it as the program-wide one. At design
 * time, changes in any other container's lists are copied into it, and streamed controls name its
 * bitmap and image lists by short identifiers.
 */
#include "controls/VfxContainer.h"

#include <memory>

#include "platform/ui/Filer.h"

namespace {

const char* const kBitmapListRef = "VFXBML30";
const char* const kImageListRef = "VFXIML30";

TVfxContainer* g_global = nullptr;  // set once the global container is built

}  // namespace

TVfxContainer::TVfxContainer(TComponent* owner) : TVfxBaseController(owner)
{
    bitmapList_ = new TVfxBitmapList(this);
    imageList_ = new TVfxImageList(this);
    stringList_ = new TVfxStringList(this);
    waveList_ = new TVfxWaveList(this);
    for (TVfxCustomContainer* list : {static_cast<TVfxCustomContainer*>(bitmapList_),
             static_cast<TVfxCustomContainer*>(imageList_),
             static_cast<TVfxCustomContainer*>(stringList_),
             static_cast<TVfxCustomContainer*>(waveList_)})
        list->OnChange = [this](TObject* sender) { ListChanged(sender); };
}

TVfxContainer::~TVfxContainer()
{
    // Clearing g_global stops ListChanged in other containers from copying into a freed container.
    // Detaching the handlers keeps list changes during teardown from reaching this object.
    if (g_global == this) g_global = nullptr;
    bitmapList_->OnChange = nullptr;
    imageList_->OnChange = nullptr;
    stringList_->OnChange = nullptr;
    waveList_->OnChange = nullptr;
}

void TVfxContainer::ListChanged(TObject* sender)
{
    // The global container never copies into itself, and nothing is copied before it exists.
    if ((ComponentState() & csDesigning) && g_global && g_global != this) {
        if (sender == bitmapList_)
            g_global->bitmapList_->Assign(bitmapList_);
        else if (sender == imageList_)
            g_global->imageList_->Assign(imageList_);
        else if (sender == waveList_)
            g_global->waveList_->Assign(waveList_);
        else if (sender == stringList_)
            g_global->stringList_->Assign(stringList_);
    }
    Change(sender);
}

TVfxContainer& VfxGlobalContainer()
{
    // The static is initialised once, and the lambda records the pointer in g_global before any
    // caller receives the reference.
    static const std::unique_ptr<TVfxContainer> global = [] {
        auto c = std::make_unique<TVfxContainer>(nullptr);
        g_global = c.get();
        return c;
    }();
    return *global;
}

void VfxWriteGlobalListRef(TWriter& writer, const TVfxCustomImageList* list)
{
    if (!list) return;
    TVfxContainer& global = VfxGlobalContainer();
    if (list == &global.BitmapList())
        writer.WriteString(kBitmapListRef);
    else if (list == &global.ImageList())
        writer.WriteString(kImageListRef);
}

TVfxCustomImageList* VfxReadGlobalListRef(TReader& reader)
{
    const std::string ref = reader.ReadString();
    TVfxContainer& global = VfxGlobalContainer();
    if (ref == kBitmapListRef) return &global.BitmapList();
    if (ref == kImageListRef) return &global.ImageList();
    return nullptr;
}

bool VfxIsGlobalList(const TVfxCustomImageList* list)
{
    if (!list) return false;
    TVfxContainer& global = VfxGlobalContainer();
    return list == &global.BitmapList() || list == &global.ImageList();
}
