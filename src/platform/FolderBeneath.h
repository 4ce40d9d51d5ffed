#pragma once

#include "platform/UniqueFd.h"

#include <QByteArray>
#include <vector>

namespace qm {

// How a folder below a trusted base is reached without following links.
enum class Resolution {
    // openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS, falling back to
    // ComponentWise where the kernel (or a seccomp filter) refuses it.
    Automatic,
    // One openat(O_NOFOLLOW) per component; what old kernels get.
    ComponentWise,
};

// The result of opening a folder: a descriptor, or the errno that stopped it.
struct OpenedFolder {
    UniqueFd fd;
    int error = 0;
};

// Opens the folder `relative` below the open folder `baseFd` without following
// any symbolic link on the way (the last component included) and without
// leaving the base. `relative` is a plain relative path: an empty text or "."
// components name the base itself; ".." components and a leading "/" are
// refused with EINVAL. A link on the way gives ELOOP, a file ENOTDIR, a
// missing folder ENOENT; an entry that changed while it was read counts as a
// link. So ENOENT and ENOTDIR say that no link was passed.
OpenedFolder openFolderBeneath(int baseFd, const QByteArray& relative,
                               Resolution resolution = Resolution::Automatic);

// Opens the trusted base folder itself (links in it are followed: the caller
// trusts it). The path must be absolute (EINVAL otherwise), so the working
// directory never plays a part.
OpenedFolder openBaseFolder(const QByteArray& absolutePath);

// Splits `path` into the part below `base` and checks it stays below: the
// text after base + "/", or the empty text for the base itself. Nothing when
// `path` is neither the base nor inside it, or when either is not absolute.
bool relativeBeneath(const QByteArray& base, const QByteArray& path, QByteArray* relative);

// Appends the names in the open folder `fd` ("." and ".." left out), in
// listing order; returns 0, or the errno that broke the listing off (the
// names read until then are kept). Every call lists from the start.
int listFolderNames(int fd, std::vector<QByteArray>* names);

} // namespace qm
