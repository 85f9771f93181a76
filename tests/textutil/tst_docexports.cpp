#include "DocFunctions.h"

#include <QtTest>
#include <dlfcn.h>

// An executable that links the exports object library with its symbols
// exported offers the routines to libraries and plugins it loads, by name.
class TestDocExports : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void executableExportsTheRoutines();
};

void TestDocExports::executableExportsTheRoutines()
{
    void *self = dlopen(nullptr, RTLD_NOW);
    QVERIFY2(self, dlerror());
    checkDocFunctions(DocFunctions::resolve([self](const char *name) { return dlsym(self, name); }));
    dlclose(self);
}

QTEST_GUILESS_MAIN(TestDocExports)
#include "tst_docexports.moc"
