// Removes a folder tree with the descriptor remover, for comparing it with
// other ways of removing the same tree:
//   remove-tree BASE PATH
// BASE is the trusted folder the removal starts from; PATH lies below it.
// Prints the entries removed and the first error, if any.

#include "platform/DescriptorRemover.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: remove-tree BASE PATH\n");
        return 2;
    }
    const qm::RemovalReport report =
        qm::DescriptorRemover(QByteArray(argv[1])).remove(QByteArray(argv[2]));
    std::printf("removed %lld\n", static_cast<long long>(report.removed));
    if (!report.succeeded()) {
        std::fprintf(stderr, "%s\n", report.errorText().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
