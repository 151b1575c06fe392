#include "ObjectInfo.h"

#include "DataConnector.h"
#include "MyMovableObject.h"
#include "MySceneNode.h"

#include <OgreException.h>
#include <OgreStringConverter.h>

#include <cmath>
#include <iostream>

namespace Gui {

ObjectInfo::ObjectInfo(MyGUI::Gui* gui) : mGUI(gui), obj(nullptr), qa(Ogre::Quaternion::IDENTITY), objSize(1)
{
    wi = mGUI->findWidget<MyGUI::Window>("w3");
    w3scr1 = mGUI->findWidget<MyGUI::ScrollBar>("w3/dir");
    w3scr1->eventScrollChangePosition += MyGUI::newDelegate(this, &ObjectInfo::w3ScrollDir);
    w3scr2 = mGUI->findWidget<MyGUI::ScrollBar>("w3/size");
    w3scr2->eventScrollChangePosition += MyGUI::newDelegate(this, &ObjectInfo::w3ScrollSize);
    w3button = mGUI->findWidget<MyGUI::Button>("w3/save");
    w3button->eventMouseButtonClick += MyGUI::newDelegate(this, &ObjectInfo::w3saveSize);
    w3del = mGUI->findWidget<MyGUI::Button>("w3/delete");
    w3del->eventMouseButtonClick += MyGUI::newDelegate(this, &ObjectInfo::w3DeleteClick);
    w3test = mGUI->findWidget<MyGUI::Button>("w3/test");
    w3test->eventMouseButtonClick += MyGUI::newDelegate(this, &ObjectInfo::w3TestClick);
    w3edit = mGUI->findWidget<MyGUI::EditBox>("w3/edit");
    rx = mGUI->findWidget<MyGUI::Button>("w3/x");
    ry = mGUI->findWidget<MyGUI::Button>("w3/y");
    rz = mGUI->findWidget<MyGUI::Button>("w3/z");
    for (MyGUI::Button* axis : {rx, ry, rz})
        axis->eventMouseButtonClick += MyGUI::newDelegate(this, &ObjectInfo::choseXYZ);
    name = mGUI->findWidget<MyGUI::TextBox>("w3/name");
    pos = mGUI->findWidget<MyGUI::TextBox>("w3/pos");
    shadow = mGUI->findWidget<MyGUI::Button>("w3/shadow");
    shadow->eventMouseButtonClick += MyGUI::newDelegate(this, &ObjectInfo::w3switchShadow);
}

Ogre::MySceneNode* ObjectInfo::joint() { return obj ? obj->getJointNode() : nullptr; }

void ObjectInfo::setObject(Ogre::MyMovableObject* o)
{
    if (!o || o == obj)
        return;
    Ogre::MySceneNode* j = o->getJointNode();
    if (!j)
        return;
    qa = j->getOrientation();
    name->setCaption("Name: " + o->getName());
    const Ogre::Vector3& p = j->getPosition();
    pos->setCaption("X: " + Ogre::StringConverter::toString(p.x, 4) + ", Y: " + Ogre::StringConverter::toString(p.y, 4) +
                    ", Z: " + Ogre::StringConverter::toString(p.z, 4));
    obj = o;
    w3scr2->setScrollPosition(w3scr2->getScrollRange() - 1);
    const float scale = j->getScale().x;
    w3edit->setCaption(Ogre::StringConverter::toString(scale, 6));
    objSize = scale;
    shadow->setStateSelected(o->getCastShadows());
}

void ObjectInfo::showWindow() { wi->setVisible(true); }

void ObjectInfo::rotateGroup(Ogre::Degree angle)
{
    Ogre::MySceneNode* j = joint();
    if (!j)
        return;
    j->setOrientation(qa);
    if (rx->getStateSelected())
        j->pitch(angle);
    if (ry->getStateSelected())
        j->yaw(angle);
    if (rz->getStateSelected())
        j->roll(angle);
}

void ObjectInfo::w3ScrollDir(MyGUI::ScrollBar* bar, size_t position)
{
    const float f = float(position) / float(bar->getScrollRange());
    rotateGroup(Ogre::Degree(f * 360));
}

void ObjectInfo::choseXYZ(MyGUI::Widget* button)
{
    Ogre::MySceneNode* j = joint();
    if (!j)
        return;
    qa = j->getOrientation();
    for (MyGUI::Button* axis : {rx, ry, rz})
        axis->setStateSelected(false);
    button->castType<MyGUI::Button>()->setStateSelected(true);
}

void ObjectInfo::scaleGroup(Ogre::Real s)
{
    if (Ogre::MySceneNode* j = joint())
        j->setScale(s, s, s);
}

void ObjectInfo::w3ScrollSize(MyGUI::ScrollBar* bar, size_t position)
{
    if (!obj)
        return;
    // The bar's first position would scale the group to nothing, and a save would store an
    // object nobody can see or pick again: it gives the smallest step instead.
    const size_t steps = position > 0 ? position : 1;
    scaleGroup(objSize * float(steps) / float(bar->getScrollRange()));
}

void ObjectInfo::w3saveSize(MyGUI::Widget*)
{
    if (!obj)
        return;
    // A size that is not a number, or not above 0, would scale the group to nothing: ignored.
    const Ogre::Real typed = Ogre::StringConverter::parseReal(w3edit->getOnlyText(), 0);
    if (!(typed > 0) || !std::isfinite(typed))
        return;
    objSize = typed;
    w3scr2->setScrollPosition(w3scr2->getScrollRange() - 1);
    scaleGroup(objSize);
}

void ObjectInfo::setGroupShadows(bool cast)
{
    Ogre::MySceneNode* j = joint();
    if (!j)
        return;
    obj->setCastShadows(cast);
    for (Ogre::Node* child : j->getChildren()) {
        auto* node = dynamic_cast<Ogre::SceneNode*>(child);
        if (!node)
            continue;
        for (Ogre::MovableObject* attached : node->getAttachedObjects())
            attached->setCastShadows(cast);
    }
}

void ObjectInfo::w3switchShadow(MyGUI::Widget*)
{
    if (!obj)
        return;
    shadow->setStateSelected(!shadow->getStateSelected());
    setGroupShadows(shadow->getStateSelected());
}

void ObjectInfo::deleteGroup()
{
    if (!obj)
        return;
    Ogre::MySceneNode* j = joint();
    // Whatever happens below, the object is gone or broken: nothing may point at it any more.
    obj = nullptr;
    getDataConnector()->setMovNull();
    if (!j)
        return;
    try {
        j->destroyAllAttachedMovableObjects();
        j->destroyAllNodes();
    } catch (const Ogre::Exception& e) {
        std::cout << e.getFullDescription() << std::endl;
    }
}

void ObjectInfo::w3DeleteClick(MyGUI::Widget*)
{
    deleteGroup();
    wi->setVisible(false);
}

void ObjectInfo::imprint()
{
    // Joined once the page manager offers heightmap coordinates and the 4 x 4 refresh.
}

void ObjectInfo::w3TestClick(MyGUI::Widget*)
{
    if (obj)
        imprint();
}

} // namespace Gui
