/*
 * A plain record that starts with an empty id at 0, 0; its setters store values without checks.
 */
#include "StronaData.h"

StronaData::StronaData() : posX(0), posY(0) {}

Ogre::String StronaData::GetId() { return id; }

void StronaData::SetId(Ogre::String id) { this->id = id; }

int StronaData::GetPositionX() { return posX; }

void StronaData::SetPositionX(int x) { posX = x; }

int StronaData::GetPositionY() { return posY; }

void StronaData::SetPositionY(int y) { posY = y; }
