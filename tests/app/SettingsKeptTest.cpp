// editor.cfg across starts: a first start's brush makes a visible stroke; the brush is kept on
// quitting and used at the next start, with the camera the file chooses.
#include "AppFixture.h"

#include "BrushTool.h"
#include "DataConnector.h"
#include "EditorSettings.h"
#include "Interface.h"
#include "Stronicowanie.h"
#include "ViewportCamera.h"

#include <MyGUI.h>

#include <fstream>

namespace {

using FirstStartTest = StartedApp;

TEST_F(FirstStartTest, TheBrushStartsUsableAndItsSettingsAreKeptOnQuitting)
{
    DataConnector* data = app_->getDataConnector();
    EXPECT_EQ(data->painSize, unsigned(EditorSettings::DEFAULT_BRUSH_SIZE));
    EXPECT_EQ(data->painHeight, EditorSettings::DEFAULT_BRUSH_STRENGTH);
    EXPECT_GT(data->painSize, 0u);
    EXPECT_GT(data->painHeight, 0);
    EXPECT_EQ(app_->mGUI->findWidget<MyGUI::TextBox>("label/size0")->getCaption(), "Size (8)");
    EXPECT_EQ(app_->mViewport->getStyle(), ViewportCamera::VIEWPORT);

    // The user's brush, then the editor quits.
    app_->inter->tb1ScrollSize(app_->mGUI->findWidget<MyGUI::ScrollBar>("tb1/bar/size"), 13);
    app_->inter->tb1ScrollHeight(app_->mGUI->findWidget<MyGUI::ScrollBar>("tb1/bar/height"), 50 - 7);
    app_->inter->tb1Tool(app_->mGUI->findWidget<MyGUI::ListBox>("tb1/tool"), 2);
    app_->inter->tb2Select(app_->mGUI->findWidget<MyGUI::ComboBox>("tb2/select"), 2);
    app_->mGUI->findWidget<MyGUI::ComboBox>("tb2/select")->setIndexSelected(2);
    app_->keepSettings();
    const EditorSettings kept = EditorSettings::load(EditorSettings::FILE_NAME);
    EXPECT_TRUE(kept.problems.empty());
    EXPECT_EQ(kept.brushSize, 13);
    EXPECT_EQ(kept.brushStrength, -7);
    EXPECT_EQ(kept.heightTool, EditorSettings::FLATTEN);
    EXPECT_EQ(kept.paintLayer, 3);
    EXPECT_EQ(kept.camera, EditorSettings::VIEWPORT);
}

// A settings file as an earlier run left it, with the classic camera chosen by hand.
class LaterStartTest : public StartedApp {
protected:
    void prepareWorld() override
    {
        std::ofstream(EditorSettings::FILE_NAME) << "# mine\nbrush_size = 21\nbrush_strength = -12\n"
                                                    "height_tool = smooth\npaint_layer = 2\ncamera = classic\n";
    }
};

TEST_F(LaterStartTest, TheBrushAndTheCameraAreWhatTheFileSays)
{
    DataConnector* data = app_->getDataConnector();
    EXPECT_EQ(data->painSize, 21u);
    EXPECT_EQ(data->painHeight, -12);
    EXPECT_EQ(app_->mGUI->findWidget<MyGUI::TextBox>("label/size1")->getCaption(), "Size (21)");
    EXPECT_EQ(app_->mGUI->findWidget<MyGUI::TextBox>("label/height0")->getCaption(), "Height (-12)");
    EXPECT_EQ(app_->mGUI->findWidget<MyGUI::ScrollBar>("tb2/bar/height")->getScrollPosition(), 38u);
    EXPECT_EQ(app_->mBrush->getTool(), Ogre::BrushTool::SMOOTH);
    EXPECT_EQ(app_->mGUI->findWidget<MyGUI::ListBox>("tb1/tool")->getIndexSelected(), 1u);
    EXPECT_EQ(app_->mViewport->getStyle(), ViewportCamera::CLASSIC);
    app_->inter->clickMenu(app_->mGUI->findWidget<MyGUI::Button>("button2"));
    EXPECT_EQ(app_->st->getSelectedLayer(), 2);

    // Quitting keeps the user's own line.
    app_->keepSettings();
    std::ifstream in(EditorSettings::FILE_NAME);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "# mine");
}

} // namespace
