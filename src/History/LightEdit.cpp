/*
 * Switches a light between two stored states. The caller takes State::of() before the change and
 * builds the edit after it, when the constructor reads the second state; undo() and redo() write
 * one or the other back through applyTo(). The light is not owned and has to outlive the entry.
 */
#include "LightEdit.h"

#include <OgreLight.h>

LightEdit::State LightEdit::State::of(const Ogre::Light* light)
{
    // The order must match the members of State: the four attenuation values share one type, so
    // swapping two would still compile.
    return {light->getDiffuseColour(),
            light->getSpecularColour(),
            light->getAttenuationRange(),
            light->getAttenuationConstant(),
            light->getAttenuationLinear(),
            light->getAttenuationQuadric(),
            light->getCastShadows()};
}

void LightEdit::State::applyTo(Ogre::Light* light) const
{
    light->setDiffuseColour(diffuse);
    light->setSpecularColour(specular);
    light->setAttenuation(range, constant, linear, quadratic);
    light->setCastShadows(castShadows);
}

bool LightEdit::State::operator==(const State& other) const
{
    return diffuse == other.diffuse && specular == other.specular && range == other.range &&
           constant == other.constant && linear == other.linear && quadratic == other.quadratic &&
           castShadows == other.castShadows;
}

LightEdit::LightEdit(std::string name, Ogre::Light* light, const State& before)
    : label(std::move(name)), light(light), before(before), after(State::of(light))
{
}

void LightEdit::undo() { before.applyTo(light); }

void LightEdit::redo() { after.applyTo(light); }

std::string LightEdit::name() const { return label; }

std::size_t LightEdit::bytes() const { return sizeof(*this) + label.capacity(); }

bool LightEdit::unchanged() const { return before == after; }
