#pragma once

#include <QString>

// The program's version, a.b.c.d, as the build sets it.
namespace AppVersion {

QString text();
// Number at position 0..3 of the version (a, b, c or d); 0 when absent.
int part(int index);

// Replaces the version reported above (empty restores the build's), for a
// run that must behave as another version would.
void setOverride(const QString &version);

} // namespace AppVersion
