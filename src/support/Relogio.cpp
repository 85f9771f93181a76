/*
 * A function-local static holds the replacement clock; while it is empty, the system's local time
 * is used.
 */
#include "support/Relogio.h"

namespace {
std::function<QDateTime()> &relogio()
{
    static std::function<QDateTime()> r;
    return r;
}
} // namespace

namespace Relogio {

QDateTime Agora() { return relogio() ? relogio()() : QDateTime::currentDateTime(); }

void Definir(std::function<QDateTime()> r) { relogio() = std::move(r); }

} // namespace Relogio
