#pragma once

// The crash-report component: creating it installs the crash handlers; it has no operations.
// Registered only when the reporter exists, and never asked for through an accessor.
class IZoCrashReport {
public:
    virtual ~IZoCrashReport() = default;
};
