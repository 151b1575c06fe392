// How far the started editor's view reaches: the far clip distance takes in the sky dome, the
// ground below a high camera and the horizon out to its view distance; the default world's fog is
// drawn on the ground, the horizon and the objects so that it closes at the horizon's rim (at the
// page disc's rim with view_distance = 0, which draws no horizon), and the scene keeps its own fog
// settings.
#include "AppFixture.h"

#include "DataConnector.h"
#include "Horizon.h"
#include "Stronicowanie.h"
#include "ViewReach.h"

#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

using Ogre::Vector3;
// The fog's end in the range of a material's first pass.
float programFogEnd(const Ogre::MaterialPtr& material)
{
    Ogre::GpuProgramParametersSharedPtr params = material->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
    return params->getFloatPointer(params->getConstantDefinition("fogRange").physicalIndex)[1];
}

// The fog and the far clip from four heights, for the ground `app` draws.
void checkReach(Ogre::BaseApplication* app)
{
    Ogre::SceneManager* scene = app->mSceneMgr;
    ASSERT_TRUE(scene->isSkyDomeEnabled());
    const Ogre::Real dome = scene->getSkyDomeGenParameters().skyDomeDistance;
    const Ogre::Real reach = app->mHorizon ? app->mHorizon->viewDistance() : app->st->discReach();
    for (const Ogre::Real height : {0.0f, 700.0f, 5000.0f, 30000.0f}) {
        SCOPED_TRACE(height);
        Ogre::Real ground = 0;
        ASSERT_TRUE(app->st->groundHeight(300, 300, ground));
        app->mCamera->setPosition(300, ground + height, 300);
        app->mReach->update(height);
        // The default world's fog (linear, 4,000 to 12,000) ends at the ground's rim, seen from the camera.
        EXPECT_EQ(scene->getFogMode(), Ogre::FOG_LINEAR);
        EXPECT_NEAR(scene->getFogEnd(), std::sqrt(reach * reach + height * height), 0.5f);
        EXPECT_LT(scene->getFogStart(), scene->getFogEnd());
        EXPECT_GE(app->mCamera->getFarClipDistance(), 2.5f * dome);
        EXPECT_GE(app->mCamera->getFarClipDistance(), height + 2 * reach);
        // Every page draws it: its program's range and, on the multiplying lighting pass, white.
        const Strona::Fog& fog = app->st->getFog();
        EXPECT_TRUE(fog.on);
        EXPECT_FLOAT_EQ(fog.end, scene->getFogEnd());
        for (Strona* page : app->st->lista) {
            Ogre::Pass* lighting = page->mat->getTechnique(0)->getPass(1);
            ASSERT_TRUE(lighting->getFogOverride());
            EXPECT_EQ(lighting->getFogMode(), Ogre::FOG_LINEAR);
            EXPECT_EQ(lighting->getFogColour(), Ogre::ColourValue::White);
            EXPECT_FLOAT_EQ(lighting->getFogEnd(), fog.end);
            const float* range = page->mat->getTechnique(0)->getPass(0)->getFragmentProgramParameters()->getFloatPointer(
                page->mat->getTechnique(0)->getPass(0)->getFragmentProgramParameters()->getConstantDefinition("fogRange").physicalIndex);
            EXPECT_FLOAT_EQ(range[1], fog.end);
            EXPECT_FLOAT_EQ(range[2], 1);
        }
        if (app->mHorizon) {
            EXPECT_FLOAT_EQ(programFogEnd(Ogre::MaterialManager::getSingleton().getByName(Horizon::MATERIAL, "General")), fog.end);
        }
    }
}

using ViewReachTest = StartedApp;

TEST_F(ViewReachTest, TheFogClosesAtTheHorizonsRimFromAnyHeightAndTheFarClipTakesInTheSky)
{
    ASSERT_NE(app_->mHorizon, nullptr);
    EXPECT_EQ(app_->mHorizon->viewDistance(), Ogre::Real(EditorSettings::DEFAULT_VIEW_DISTANCE));
    checkReach(app_.get());
}

// view_distance = 0: the pages alone, the fog closing at the disc's rim.
class NoHorizonTest : public StartedApp {
protected:
    void prepareWorld() override { std::ofstream("editor.cfg") << "view_distance = 0\n"; }
};

TEST_F(NoHorizonTest, TheFogClosesAtThePageDiscsRim)
{
    EXPECT_EQ(app_->mHorizon, nullptr);
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists(Horizon::MATERIAL, "General"));
    checkReach(app_.get());
}

// A world whose scene has no fog draws none.
class NoFogTest : public StartedApp {
protected:
    void prepareWorld() override
    {
        std::string text;
        {
            std::ifstream in("Media/scene.xml");
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const size_t from = text.find("<fog"), to = text.find("</fog>");
        ASSERT_NE(from, std::string::npos);
        text.erase(from, to + 6 - from);
        std::ofstream("Media/scene.xml") << text;
    }
};

TEST_F(NoFogTest, NoFogIsDrawn)
{
    app_->mReach->update(700);
    EXPECT_EQ(app_->mSceneMgr->getFogMode(), Ogre::FOG_NONE);
    EXPECT_FALSE(app_->st->getFog().on);
    for (Strona* page : app_->st->lista)
        EXPECT_EQ(page->mat->getTechnique(0)->getPass(1)->getFogMode(), Ogre::FOG_NONE);
}

} // namespace
