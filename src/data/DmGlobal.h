#pragma once

#include <QObject>

// The application-wide data module. It is created before any window, and
// its creation is what creates the session.
class TDmGlobal : public QObject {
    Q_OBJECT
public:
    explicit TDmGlobal(QObject *owner = nullptr);
    ~TDmGlobal() override;

    void DataModuleCreate();
};

// The one instance, assigned before its creation handler runs.
extern TDmGlobal *DmGlobal;

// Creates the global module as the program entry does.
TDmGlobal *CriarDmGlobal(QObject *owner);
