/*
 * Keeps shadow settings in two lists that run parallel to the object list, so index i means the
 * same object in all three. The objects are not owned and have to outlive the entry.
 */
#include "ShadowsEdit.h"

#include <OgreMovableObject.h>

ShadowsEdit::ShadowsEdit(std::string name, std::vector<Ogre::MovableObject*> objects)
    : label(std::move(name)), objects(std::move(objects))
{
    // The parameter of the same name has been moved from, hence this->.
    for (Ogre::MovableObject* object : this->objects)
        before.push_back(object->getCastShadows());
    // Gives after its full size, which finish() relies on when it writes by index.
    after = before;
}

void ShadowsEdit::finish()
{
    for (std::size_t i = 0; i < objects.size(); ++i)
        after[i] = objects[i]->getCastShadows();
}

void ShadowsEdit::undo()
{
    for (std::size_t i = 0; i < objects.size(); ++i)
        objects[i]->setCastShadows(before[i]);
}

void ShadowsEdit::redo()
{
    for (std::size_t i = 0; i < objects.size(); ++i)
        objects[i]->setCastShadows(after[i]);
}

std::string ShadowsEdit::name() const { return label; }

std::size_t ShadowsEdit::bytes() const { return sizeof(*this) + label.capacity() + objects.capacity() * sizeof(void*); }
