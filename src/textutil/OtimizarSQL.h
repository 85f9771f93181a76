#pragma once

#include <QString>

// Tidies a statement before it is traced and run: every "inner join",
// "left join", "right join" and "where" starts a line of its own, and every
// LEFT join whose table nothing else in the statement refers to (its alias
// followed by a dot) is removed, over as many passes as removals go on.
//
// Only LEFT joins go: an inner join filters rows and a right join drives
// them, so removing either would change the result. Nothing is removed
// from a statement that selects with a bare asterisk, whose columns would
// change. A join's clause runs over the lines that continue its condition,
// so no dangling condition is left behind. Quoted text and comments are
// data: they stay as written, and nothing inside them counts as a keyword,
// a parenthesis, a ";" or a reference to a join's table.
QString OtimizarSQL(const QString &sql);
