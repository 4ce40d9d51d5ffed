#include "scanning/DiskWalker.h"

#include "platform/LinuxDirectoryLister.h"
#include "scanning/WalkError.h"

namespace qm {

DiskWalker::DiskWalker(WalkSpec spec, double stallLimit, DirectoryLister::Factory makeLister)
    : spec_(std::move(spec)), stallLimit_(stallLimit),
      makeLister_(makeLister ? std::move(makeLister) : LinuxDirectoryLister::factory()) {}

void DiskWalker::run(const QString& walkFolder, int threads, const Progress& progress,
                     const CancelCheck& isCancelled) {
    (void)walkFolder;
    (void)threads;
    (void)progress;
    (void)isCancelled;
    throw WalkError::cannotWrite(walkFolder);
}

} // namespace qm
