#pragma once

class DataConnector;

// Lazily created holder of the single shared record; neither is ever freed.
class DataConnectSing {
public:
    static DataConnectSing* getSingleton();
    DataConnector* getDataConnector();

private:
    DataConnectSing();

    static DataConnectSing* da;
    DataConnector* data;
};
