/*
 * Forwards to the singleton holder, so every caller gets the same record.
 */
#include "DataConnect.h"

#include "DataConnectSing.h"

DataConnector* DataConnect::getDataConnector()
{
    return DataConnectSing::getSingleton()->getDataConnector();
}
