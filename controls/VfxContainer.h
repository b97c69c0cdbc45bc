#pragma once
// A container of one list of each kind, and the program-wide container whose bitmap and
// image lists controls refer to by the identifiers "VFXBML30" and "VFXIML30".

#include <string>

#include "controls/VfxItemLists.h"

class TReader;
class TWriter;

class TVfxContainer : public TVfxBaseController {
public:
    explicit TVfxContainer(TComponent* owner);
    ~TVfxContainer() override;

    TVfxBitmapList& BitmapList() { return *bitmapList_; }
    TVfxImageList& ImageList() { return *imageList_; }
    TVfxStringList& StringList() { return *stringList_; }
    TVfxWaveList& WaveList() { return *waveList_; }

private:
    // At design time a list of another container is copied into the global one.
    void ListChanged(TObject* sender);

    TVfxBitmapList* bitmapList_;
    TVfxImageList* imageList_;
    TVfxStringList* stringList_;
    TVfxWaveList* waveList_;
};

// The program-wide container: made on first use, freed at exit.
TVfxContainer& VfxGlobalContainer();

// "VFXBML30" for the global bitmap list, "VFXIML30" for the global image list, nothing
// for any other list.
void VfxWriteGlobalListRef(TWriter& writer, const TVfxCustomImageList* list);
// The global list a stored identifier names, or nullptr.
TVfxCustomImageList* VfxReadGlobalListRef(TReader& reader);
bool VfxIsGlobalList(const TVfxCustomImageList* list);
inline bool VfxListAssigned(const TVfxCustomImageList* list) { return list != nullptr; }
