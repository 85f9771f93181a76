#pragma once

#include <QObject>

// The finder registry: tells every lookup edit which search window opens for
// its kind of code. The global data module owns the one instance
// ("vxConfigPesquisa") and fills it at start-up; the registrations arrive
// with the lookup edits and the search windows they open.
class TVXConfigPesq : public QObject {
    Q_OBJECT
public:
    explicit TVXConfigPesq(QObject *owner = nullptr);
};
