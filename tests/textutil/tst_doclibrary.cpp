#include "DocFunctions.h"

#include <QtTest>
#include <dlfcn.h>

// The suite's other programs load libexpedora-doc.so and look the routines up
// by name.
class TestDocLibrary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void routinesWorkThroughTheLibrary();
    void onlyTheCEntryPointsAreExported();

private:
    void *m_library = nullptr;
};

void TestDocLibrary::initTestCase()
{
    m_library = dlopen(EXPEDORA_DOC_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(m_library, dlerror());
}

void TestDocLibrary::cleanupTestCase()
{
    if (m_library)
        dlclose(m_library);
}

void TestDocLibrary::routinesWorkThroughTheLibrary()
{
    checkDocFunctions(DocFunctions::resolve([this](const char *name) { return dlsym(m_library, name); }));
}

void TestDocLibrary::onlyTheCEntryPointsAreExported()
{
    // the Qt-typed routines inside stay private to the library
    QCOMPARE(dlsym(m_library, "_Z13CgcCpfValidoRK7QString"), nullptr);
    QCOMPARE(dlsym(m_library, "_Z13formataCGCCPFRK7QString"), nullptr);
}

QTEST_GUILESS_MAIN(TestDocLibrary)
#include "tst_doclibrary.moc"
