#pragma once

#include <QString>

// Proxy of an HTTP client. An empty server means a direct connection (the
// environment's proxy variables are not consulted, so every workstation
// behaves as its settings say).
struct ProxySettings {
    QString server;
    int port = 0;
    QString userName;
    QString password;
    bool basicAuthentication = false;

    bool isSet() const { return !server.isEmpty(); }
};
