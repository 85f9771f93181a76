#pragma once

#include "platform/core/Exception.h"

namespace rpt {

// A layout the engine cannot use: bad XML, an unknown element, a missing base
// layout. The text names the place (line and column, or the object).
class LayoutError : public Exception {
public:
    using Exception::Exception;
};

// An expression that failed or ran out of time while the report was prepared;
// the text names the object and the expression.
class ExpressionError : public Exception {
public:
    using Exception::Exception;
};

} // namespace rpt
