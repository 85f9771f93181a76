#pragma once

#include "textutil/export/include/expedora/doc.h"

#include <QtTest>

// The exported C entry points as one program of the suite finds them, by name.
struct DocFunctions {
    decltype(&des) desFn = nullptr;
    decltype(&desFormataCGCCPF) desFormataFn = nullptr;
    decltype(&formataCGCCPF) formataFn = nullptr;
    decltype(&CgcCpfValido) validoFn = nullptr;
    decltype(&expedora_doc_free) freeFn = nullptr;

    // Resolves every name with the lookup given (dlsym on some handle).
    template <typename Lookup>
    static DocFunctions resolve(Lookup lookup)
    {
        DocFunctions f;
        f.desFn = reinterpret_cast<decltype(&des)>(lookup("des"));
        f.desFormataFn = reinterpret_cast<decltype(&desFormataCGCCPF)>(lookup("desFormataCGCCPF"));
        f.formataFn = reinterpret_cast<decltype(&formataCGCCPF)>(lookup("formataCGCCPF"));
        f.validoFn = reinterpret_cast<decltype(&CgcCpfValido)>(lookup("CgcCpfValido"));
        f.freeFn = reinterpret_cast<decltype(&expedora_doc_free)>(lookup("expedora_doc_free"));
        return f;
    }

    bool complete() const { return desFn && desFormataFn && formataFn && validoFn && freeFn; }

    // Takes ownership of a returned text.
    QByteArray take(char *text) const
    {
        const QByteArray copy = text ? QByteArray(text) : QByteArray("<null>");
        freeFn(text);
        return copy;
    }
};

// The checks both ways of reaching the entry points must pass.
void checkDocFunctions(const DocFunctions &f);
