// Removes a folder tree with the descriptor remover, for comparing it with
// other ways of removing the same tree:
//   remove-tree BASE PATH
// BASE is the trusted folder the removal starts from; PATH lies below it.
// Prints the entries removed and the first error, if any.

#include "CommandLine.h"
#include "platform/DescriptorRemover.h"

#include <cstdio>

int main(int argc, char** argv) {
    const bench::CommandLine line(argc, argv, "usage: remove-tree BASE PATH\n");
    const std::string base = line.operand(1, "base folder");
    const std::string path = line.operand(2, "path");
    line.noMoreThan(2);
    const qm::RemovalReport report = qm::DescriptorRemover(QByteArray::fromStdString(base))
                                         .remove(QByteArray::fromStdString(path));
    std::printf("removed %lld\n", static_cast<long long>(report.removed));
    if (!report.succeeded()) {
        std::fprintf(stderr, "%s\n", report.errorText().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
