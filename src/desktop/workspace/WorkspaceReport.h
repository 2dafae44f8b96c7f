#pragma once

#include "desktop/workspace/WorkspaceServices.h"

#include <QString>

class WorkspaceFiles;

// File > Report...: the workspace's readings as a signed-off PDF report, sealed with the
// archive's audit row of the meter's latest item of that kind and the chain's verification.
class WorkspaceReport {
public:
    WorkspaceReport(const WorkspaceServices& services, const WorkspaceFiles& files)
        : w_(services), files_(files) {}

    // False when cancelled or when the report could not be written (the user was told why).
    bool Report();

private:
    WorkspaceServices w_;
    const WorkspaceFiles& files_;
    QString lastPath_;
};
