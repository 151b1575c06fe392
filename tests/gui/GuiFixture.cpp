/*
 * Names the layouts for the base fixture to load, in start-up order, and hides the load screen
 * after the base set-up.
 */
#include "GuiFixture.h"

const std::vector<std::string>& GuiFixture::layouts() const
{
    static const std::vector<std::string> order = {"loading.layout", "main.layout", "menubar.layout",
                                                   "objectinfo.layout", "lightinfo.layout", "colourpanel.layout",
                                                   "recover.layout", "question.layout", "worlds.layout"};
    return order;
}

void GuiFixture::SetUp()
{
    GuiEngine::SetUp();
    // A fatal failure in the base set-up returns normally, so without this check the code below
    // would use a GUI that may not be there.
    if (HasFatalFailure())
        return;
    widget("loading")->setVisible(false);
    renderFrames(1);
}
