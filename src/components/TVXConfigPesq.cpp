#include "components/TVXConfigPesq.h"

TVXConfigPesq::TVXConfigPesq(QObject *owner) : QObject(owner) {}
