#include "DocFunctions.h"

#include <QtTest>
#include <dlfcn.h>
#include <new>

// The exported routines are called from programs that are not C++: no
// exception may leave them, not even when memory runs out. This program
// makes every allocation fail while one routine runs.

namespace {
// Read with the compiler's atomic built-ins: std::atomic's members may be
// compiled instrumented, and the allocations below run before the
// sanitizer is ready.
bool g_semMemoria = false;

using Malloc = void *(*)(size_t);
Malloc g_mallocSeguinte = nullptr;

// The malloc this one stands in front of: the C library's, or the
// sanitizer's when it is built in. Memory must come from the allocator whose
// free releases it, so not glibc's own heap under the sanitizer.
// Not instrumented: the sanitizer's own start-up allocates through here
// before its shadow memory exists.
__attribute__((no_sanitize("address", "undefined"))) Malloc mallocSeguinte()
{
    Malloc m = __atomic_load_n(&g_mallocSeguinte, __ATOMIC_ACQUIRE);
    if (!m) {
        m = reinterpret_cast<Malloc>(dlsym(RTLD_NEXT, "malloc"));
        __atomic_store_n(&g_mallocSeguinte, m, __ATOMIC_RELEASE);
    }
    return m;
}
} // namespace

// Every malloc of the process (Qt's text buffers included) comes here.
extern "C" __attribute__((no_sanitize("address", "undefined"))) void *malloc(size_t size)
{
    if (__atomic_load_n(&g_semMemoria, __ATOMIC_RELAXED))
        return nullptr;
    return mallocSeguinte()(size);
}

namespace {

// Runs call with no memory to be had; false when an exception got out.
template <typename Call>
bool semMemoria(Call call)
{
    bool escaped = false;
    __atomic_store_n(&g_semMemoria, true, __ATOMIC_RELAXED);
    try {
        call();
    } catch (...) {
        escaped = true;
    }
    __atomic_store_n(&g_semMemoria, false, __ATOMIC_RELAXED);
    return !escaped;
}

} // namespace

class TestDocNoMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void routinesReturnNullWithoutMemory_data();
    void routinesReturnNullWithoutMemory();
};

void TestDocNoMemory::routinesReturnNullWithoutMemory_data()
{
    QTest::addColumn<bool>("library");
    QTest::newRow("linked into the program") << false;
    QTest::newRow("shared library") << true;
}

void TestDocNoMemory::routinesReturnNullWithoutMemory()
{
    QFETCH(bool, library);
    void *handle = library ? dlopen(EXPEDORA_DOC_LIBRARY, RTLD_NOW | RTLD_LOCAL) : dlopen(nullptr, RTLD_NOW);
    QVERIFY2(handle, dlerror());
    const DocFunctions f = DocFunctions::resolve([handle](const char *name) { return dlsym(handle, name); });
    QVERIFY(f.complete());

    char *texto = reinterpret_cast<char *>(1);
    QVERIFY2(semMemoria([&] { texto = f.desFormataFn("111.444.777-35"); }), "desFormataCGCCPF let an exception out");
    QCOMPARE(texto, nullptr);
    texto = reinterpret_cast<char *>(1);
    QVERIFY2(semMemoria([&] { texto = f.formataFn("11144477735"); }), "formataCGCCPF let an exception out");
    QCOMPARE(texto, nullptr);
    int valido = -1;
    QVERIFY2(semMemoria([&] { valido = f.validoFn("111.444.777-35"); }), "CgcCpfValido let an exception out");
    QCOMPARE(valido, 0);
    char mascarado[] = "111.444.777-35";
    texto = reinterpret_cast<char *>(1);
    QVERIFY2(semMemoria([&] { texto = f.desFn(mascarado); }), "des let an exception out");
    QCOMPARE(texto, nullptr);
    QCOMPARE(QByteArray(mascarado), QByteArray("111.444.777-35"));

    // with memory again they work as before
    QCOMPARE(f.take(f.formataFn("11144477735")), QByteArray("111.444.777-35"));
    if (library)
        dlclose(handle);
}

QTEST_GUILESS_MAIN(TestDocNoMemory)
#include "tst_docnomemory.moc"
