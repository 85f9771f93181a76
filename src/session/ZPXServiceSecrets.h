#pragma once

#include <QByteArray>
#include <QString>

// What this installation shares with its connection service: the password
// of the service user and the 4096-byte key table of the answers. They are
// deployment secrets, so they live beside the executable, never in the code:
//
//   Servico.ini   [ZPXSERVER]
//                 SENHA=<the service password, 32 hexadecimal digits>
//                 CHAVES=<file of the key table: exactly 4096 bytes, binary;
//                         a relative name is taken from the program folder>
//
// Missing pieces stay empty: without a key table no encoded answer decodes.
struct TZPXServiceSecrets {
    static constexpr const char *FileName = "Servico.ini";

    QString password;
    QByteArray keyTable; // empty, or exactly 4096 bytes

    static TZPXServiceSecrets load();
};
