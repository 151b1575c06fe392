#pragma once

#include "GuiEngine.h"

#include <string>
#include <vector>

// The GUI with every layout the editor's start-up loads, the load screen's and the colour panel's
// included, in start-up order. The load screen is hidden afterwards, as start-up ends.
class GuiFixture : public testsupport::GuiEngine {
protected:
    void SetUp() override;
    const std::vector<std::string>& layouts() const override;
};
