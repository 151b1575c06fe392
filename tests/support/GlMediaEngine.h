#pragma once

#include "TestEngine.h"

namespace testsupport {

// A GlEngine with the project's media added and every resource group initialised, as the
// editor's start-up leaves them.
class GlMediaEngine : public GlEngine {
protected:
    void SetUp() override;
    // Extra resource locations, added after the project's media, before the groups are initialised.
    virtual void addMedia() {}
};

} // namespace testsupport
