/*
 * Creates the holder and its record together on the first request and returns that same pair
 * afterwards.
 */
#include "DataConnectSing.h"

#include "DataConnector.h"

DataConnectSing* DataConnectSing::da = nullptr;

DataConnectSing::DataConnectSing() : data(nullptr) {}

DataConnectSing* DataConnectSing::getSingleton()
{
    if (!da) {
        da = new DataConnectSing();
        da->data = new DataConnector();
    }
    return da;
}

DataConnector* DataConnectSing::getDataConnector() { return data; }
