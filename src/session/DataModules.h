#pragma once

#include <QObject>

// The suite's shared data modules. This program only creates them, in a fixed
// order, at start-up; their contents belong to the suite's other programs.
#define EXPEDORA_DATA_MODULE(Name)                                                                                     \
    class Name : public QObject {                                                                                      \
    public:                                                                                                            \
        explicit Name(QObject *owner) : QObject(owner) { setObjectName(QStringLiteral(#Name).mid(1)); }               \
    };

EXPEDORA_DATA_MODULE(TdmIBCadastros)
EXPEDORA_DATA_MODULE(TdmIBTipos)
EXPEDORA_DATA_MODULE(TdmIBProducao)
EXPEDORA_DATA_MODULE(TdmIBFinanceiro)
EXPEDORA_DATA_MODULE(TdmIBTProd)
EXPEDORA_DATA_MODULE(TdmIBFatur)

#undef EXPEDORA_DATA_MODULE
