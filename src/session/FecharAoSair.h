#pragma once

#include "platform/db/SQLQuery.h"

// Closes a query when leaving the scope, also when an error leaves it.
struct FecharAoSair {
    TSQLQuery *query;
    ~FecharAoSair() { query->Close(); }
};
