#pragma once

#include "cleanup/CleanupExecutor.h"
#include "platform/Platform.h"
#include "testkit/standins/SettableClock.h"

#include <QFileInfo>

namespace qm::test {

// Cleans `items` in `home` under the Linux profile, as the program would,
// with tools found only in the folder `bin` (fake ones: never the machine's)
// and their logs kept in `logs`.
inline CleanupRecord cleanWithToolsIn(const QList<CleanupItem>& items, const QString& home,
                                      const QString& bin, const QString& logs) {
    CleanupExecutor::Options options;
    options.runTool = [home, bin, logs](const ToolCommand& command) {
        const CleanupExecutor::Locator locate =
            [bin](const QString& tool) -> std::optional<QString> {
            const QFileInfo info(bin + "/" + tool);
            if (info.isFile() && info.isExecutable())
                return info.filePath();
            return std::nullopt;
        };
        return CleanupExecutor::runToolCommand(command, home, Platform::forLinux(), locate, logs);
    };
    return CleanupExecutor(home, Platform::forLinux(), std::make_shared<SettableClock>(), options)
        .run(items);
}

} // namespace qm::test
