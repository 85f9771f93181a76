#pragma once

#include <QDateTime>
#include <functional>

// The local date and time the maker's proofs and token lifetimes are
// computed from. Replaceable, so that a run can be placed on another day.
namespace Relogio {

QDateTime Agora();
// Empty restores the system clock.
void Definir(std::function<QDateTime()> relogio);

} // namespace Relogio
