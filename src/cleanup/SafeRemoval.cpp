#include "cleanup/SafeRemoval.h"

#include "cleanup/PartialDeletion.h"
#include "platform/DescriptorRemover.h"

#include <cerrno>

namespace qm {

namespace {

void throwFailure(const RemovalReport& report) {
    const Error first(report.errorText());
    if (report.partial())
        throw PartialDeletion(first);
    throw first;
}

} // namespace

void emptyFolder(const QString& base, const QString& folder) {
    const RemovalReport report = DescriptorRemover(base).empty(folder);
    if (!report.succeeded())
        throwFailure(report);
}

bool removeItem(const QString& base, const QString& path) {
    const RemovalReport report = DescriptorRemover(base).remove(path);
    if (!report.succeeded())
        throwFailure(report);
    return !report.alreadyGone;
}

} // namespace qm
