/*
 * Undoes and redoes a change of the ambient light; it must be built after the change, because it
 * reads the new colour from the scene.
 */
#include "AmbientEdit.h"

#include <OgreSceneManager.h>

AmbientEdit::AmbientEdit(Ogre::SceneManager* scene, const Ogre::ColourValue& before)
    : scene(scene), before(before), after(scene->getAmbientLight())
{
}

void AmbientEdit::undo() { scene->setAmbientLight(before); }

void AmbientEdit::redo() { scene->setAmbientLight(after); }

std::string AmbientEdit::name() const { return "ambient colour"; }

std::size_t AmbientEdit::bytes() const { return sizeof(*this); }
