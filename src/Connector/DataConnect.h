#pragma once

#include "DataConnector.h"

// Mixin base that hands out the shared editor record.
class DataConnect {
public:
    DataConnector* getDataConnector();
};
