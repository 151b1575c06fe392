#include "NinjaBuilder.h"

#include <OgreAnimation.h>
#include <OgreAnimationTrack.h>
#include <OgreBone.h>
#include <OgreKeyFrame.h>
#include <OgreSkeletonManager.h>

#include <cmath>

using Ogre::ColourValue;
using Ogre::Degree;
using Ogre::Quaternion;
using Ogre::Vector3;

const char* const NinjaBuilder::kMeshName = "ninja.mesh";
const char* const NinjaBuilder::kSkeletonName = "ninja.skeleton";
// One stride cycle per animation second: played at the walking gear this covers about 135 world
// units per cycle at the figure's node scale of 0.6, which matches the stride drawn below.
const float NinjaBuilder::kWalkLength = 1.0f;

namespace {

enum BoneHandle : unsigned short {
    Hips,
    Chest,
    Head,
    UpperArmL,
    ForearmL,
    UpperArmR,
    ForearmR,
    ThighL,
    ShinL,
    ThighR,
    ShinR,
    BoneCount
};

struct BoneSpec {
    const char* name;
    int parent;          // -1 for the root
    Vector3 offset;      // position relative to the parent bone
};

// Joint positions in mesh space: hips 95, knees 52, shoulders 143, elbows 116, neck 152.
const BoneSpec kBones[BoneCount] = {
    {"Hips", -1, {0, 95, 0}},
    {"Chest", Hips, {0, 8, 0}},
    {"Head", Chest, {0, 49, 0}},
    {"UpperArm.L", Chest, {-27, 40, 0}},
    {"Forearm.L", UpperArmL, {0, -27, 0}},
    {"UpperArm.R", Chest, {27, 40, 0}},
    {"Forearm.R", UpperArmR, {0, -27, 0}},
    {"Thigh.L", Hips, {-10, 0, 0}},
    {"Shin.L", ThighL, {0, -43, 0}},
    {"Thigh.R", Hips, {10, 0, 0}},
    {"Shin.R", ThighR, {0, -43, 0}},
};

const ColourValue kOutfit(0.20f, 0.21f, 0.27f);
const ColourValue kWraps(0.33f, 0.33f, 0.37f);
const ColourValue kSash(0.62f, 0.10f, 0.09f);
const ColourValue kGloves(0.13f, 0.13f, 0.16f);
const ColourValue kSkin(0.90f, 0.70f, 0.56f);
const ColourValue kEyes(0.07f, 0.05f, 0.04f);

Quaternion aboutX(float degrees) { return Quaternion(Degree(degrees), Vector3::UNIT_X); }
Quaternion aboutY(float degrees) { return Quaternion(Degree(degrees), Vector3::UNIT_Y); }

} // namespace

NinjaBuilder::NinjaBuilder(std::string resourceGroup) : group_(std::move(resourceGroup)) {}

Ogre::SkeletonPtr NinjaBuilder::buildSkeleton() const
{
    Ogre::SkeletonPtr skeleton = Ogre::static_pointer_cast<Ogre::Skeleton>(
        Ogre::SkeletonManager::getSingleton().create(kSkeletonName, group_, true));
    for (unsigned short h = 0; h < BoneCount; ++h) {
        Ogre::Bone* bone = skeleton->createBone(kBones[h].name, h);
        if (kBones[h].parent >= 0)
            skeleton->getBone(static_cast<unsigned short>(kBones[h].parent))->addChild(bone);
        bone->setPosition(kBones[h].offset);
    }
    skeleton->setBindingPose();

    // Walk cycle: phase 0 has both legs passing under the body, a quarter cycle later the left
    // leg is fully forward. Limbs hang along -Y, so a positive turn about X swings them forward
    // (towards -Z). Keys at sixteenths keep linear interpolation smooth.
    Ogre::Animation* walk = skeleton->createAnimation("Walk", kWalkLength);
    Ogre::NodeAnimationTrack* tracks[BoneCount];
    for (unsigned short h = 0; h < BoneCount; ++h)
        tracks[h] = walk->createNodeTrack(h, skeleton->getBone(h));
    const int keys = 16;
    for (int k = 0; k <= keys; ++k) {
        const float t = kWalkLength * k / keys;
        const float phase = Ogre::Math::TWO_PI * k / keys;
        const float s = std::sin(phase), c = std::cos(phase);
        Quaternion rotation[BoneCount];
        Vector3 translation[BoneCount];
        for (unsigned short h = 0; h < BoneCount; ++h) {
            rotation[h] = Quaternion::IDENTITY;
            translation[h] = Vector3::ZERO;
        }
        // Hips are lowest when the legs are spread and turn with the forward leg.
        translation[Hips] = Vector3(0.0f, -3.0f * (1.0f - std::cos(2.0f * phase)) * 0.5f, 0.0f);
        rotation[Hips] = aboutY(-6.0f * s);
        rotation[Chest] = aboutY(12.0f * s) * aboutX(3.0f);
        rotation[Head] = aboutY(-6.0f * s) * aboutX(-3.0f);
        rotation[ThighL] = aboutX(35.0f * s);
        rotation[ThighR] = aboutX(-35.0f * s);
        // The knee bends while its leg swings forward and stays nearly straight while it carries.
        rotation[ShinL] = aboutX(-(5.0f + 50.0f * std::max(0.0f, c)));
        rotation[ShinR] = aboutX(-(5.0f + 50.0f * std::max(0.0f, -c)));
        // Arms swing against the legs, elbows bend more in front.
        rotation[UpperArmL] = aboutX(-30.0f * s);
        rotation[UpperArmR] = aboutX(30.0f * s);
        rotation[ForearmL] = aboutX(12.0f + 28.0f * std::max(0.0f, -s));
        rotation[ForearmR] = aboutX(12.0f + 28.0f * std::max(0.0f, s));
        for (unsigned short h = 0; h < BoneCount; ++h) {
            Ogre::TransformKeyFrame* key = tracks[h]->createNodeKeyFrame(t);
            key->setRotation(rotation[h]);
            key->setTranslate(translation[h]);
        }
    }
    return skeleton;
}

MeshRecipe NinjaBuilder::buildRecipe() const
{
    MeshRecipe recipe;
    recipe.name = kMeshName;
    recipe.sharedVertices = true;
    recipe.skeletonName = kSkeletonName;

    Geometry body;
    body.uvScale = 1.0f / 40.0f;
    const int seg = 16;

    // Pelvis and sash.
    body.bone = Hips;
    body.colour = kOutfit;
    body.addEllipsoid({0, 96, 0}, {18, 13, 12}, seg, 10);
    body.colour = kSash;
    body.transform = Ogre::Matrix4(Ogre::Affine3::getScale(1.0f, 1.0f, 0.78f));
    body.addCylinder({0, 99, 0}, 7, 17.5f, 17.0f, seg, false, false);
    body.transform = Ogre::Matrix4::IDENTITY;
    body.addEllipsoid({-8, 101, -13}, {4.5f, 3.5f, 2.5f}, 10, 6);
    body.addBox({-11, 84, -12.5f}, {-6, 98, -10});

    // Torso widening to the shoulders.
    body.bone = Chest;
    body.colour = kOutfit;
    body.transform = Ogre::Matrix4(Ogre::Affine3::getScale(1.0f, 1.0f, 0.7f));
    body.addCylinder({0, 104, 0}, 40, 15.5f, 20.0f, seg, false, false);
    body.transform = Ogre::Matrix4::IDENTITY;
    body.addEllipsoid({0, 143, 0}, {25, 9, 13}, seg, 10);

    // Neck and hooded head; the face opening is the skin part below.
    body.bone = Head;
    body.addCylinder({0, 146, 0}, 14, 7.0f, 6.5f, 12, false, false);
    body.addEllipsoid({0, 168.5f, 0.5f}, {10.5f, 11.5f, 11.5f}, seg, 12);
    body.addEllipsoid({0, 167, 11}, {4.5f, 4.0f, 3.0f}, 10, 6); // knot of the hood

    // Arms: upper arm from the shoulder, forearm with wraps, gloved hand.
    for (int side : {-1, 1}) {
        const float x = 27.0f * side;
        body.bone = side < 0 ? UpperArmL : UpperArmR;
        body.colour = kOutfit;
        body.addEllipsoid({x - 1.0f * side, 143, 0}, {8, 8, 8}, 12, 8);
        body.addCylinder({x, 116, 0}, 28, 6.0f, 7.0f, 12, false, false);
        body.bone = side < 0 ? ForearmL : ForearmR;
        body.addEllipsoid({x, 116, 0}, {6, 6, 6}, 12, 8);
        body.colour = kWraps;
        body.addCylinder({x, 91, 0}, 24, 5.2f, 6.0f, 12, false, false);
        body.colour = kGloves;
        body.addEllipsoid({x, 85, -0.5f}, {4.2f, 7.0f, 5.0f}, 10, 8);
    }

    // Legs: thigh, shin with wraps, foot pointing forward (-Z).
    for (int side : {-1, 1}) {
        const float x = 10.0f * side;
        body.bone = side < 0 ? ThighL : ThighR;
        body.colour = kOutfit;
        body.addCylinder({x, 52, 0}, 44, 8.5f, 11.0f, 14, false, false);
        body.bone = side < 0 ? ShinL : ShinR;
        body.addEllipsoid({x, 52, 0}, {8.5f, 8.5f, 8.5f}, 12, 8);
        body.addCylinder({x, 26, 0}, 26, 7.0f, 8.5f, 12, false, false);
        body.colour = kWraps;
        body.addCylinder({x, 6, 0}, 21, 6.6f, 7.3f, 12, false, false);
        body.colour = kGloves;
        body.addBox({x - 5.5f, 0, -11}, {x + 5.5f, 7.5f, 7});
        body.addEllipsoid({x, 3.75f, -11}, {5.5f, 3.75f, 7.0f}, 12, 6);
    }

    // Face: a skin band across the eyes with two dark eyes.
    Geometry face;
    face.uvScale = 1.0f / 40.0f;
    face.bone = Head;
    face.colour = kSkin;
    face.addEllipsoid({0, 170, -4}, {8.8f, 3.4f, 8.2f}, seg, 8);
    face.colour = kEyes;
    for (int side : {-1, 1})
        face.addEllipsoid({3.4f * side, 170.4f, -11.7f}, {1.7f, 1.1f, 0.9f}, 8, 5);

    recipe.parts.push_back({"Body", "World/Ninja/Outfit", body});
    recipe.parts.push_back({"Face", "World/Ninja/Skin", face});
    return recipe;
}
