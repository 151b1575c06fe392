// How far the started editor's view reaches: the far clip distance takes in the sky dome and the
// ground below a high camera; the default world's fog is drawn on the ground and the objects so
// that it closes at the page disc's rim, and the scene keeps its own fog settings.
#include "AppFixture.h"

#include "DataConnector.h"
#include "Stronicowanie.h"
#include "ViewReach.h"

#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreTechnique.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

using Ogre::Vector3;
using ViewReachTest = StartedApp;

TEST_F(ViewReachTest, TheFogClosesAtThePageDiscsRimFromAnyHeightAndTheFarClipTakesInTheSky)
{
    Ogre::SceneManager* scene = app_->mSceneMgr;
    ASSERT_TRUE(scene->isSkyDomeEnabled());
    const Ogre::Real dome = scene->getSkyDomeGenParameters().skyDomeDistance;
    const Ogre::Real reach = app_->st->discReach();
    for (const Ogre::Real height : {0.0f, 700.0f, 5000.0f, 30000.0f}) {
        SCOPED_TRACE(height);
        Ogre::Real ground = 0;
        ASSERT_TRUE(app_->st->groundHeight(300, 300, ground));
        app_->mCamera->setPosition(300, ground + height, 300);
        app_->mReach->update(height);
        // The default world's fog (linear, 4,000 to 12,000) ends at the rim, seen from the camera.
        EXPECT_EQ(scene->getFogMode(), Ogre::FOG_LINEAR);
        EXPECT_NEAR(scene->getFogEnd(), std::sqrt(reach * reach + height * height), 0.5f);
        EXPECT_LT(scene->getFogStart(), scene->getFogEnd());
        EXPECT_GE(app_->mCamera->getFarClipDistance(), 2.5f * dome);
        EXPECT_GE(app_->mCamera->getFarClipDistance(), height + 2 * reach);
        // Every page draws it: its program's range and, on the multiplying lighting pass, white.
        const Strona::Fog& fog = app_->st->getFog();
        EXPECT_TRUE(fog.on);
        EXPECT_FLOAT_EQ(fog.end, scene->getFogEnd());
        for (Strona* page : app_->st->lista) {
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
    }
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
