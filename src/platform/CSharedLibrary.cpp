#include "platform/CSharedLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

CSharedLibrary::CSharedLibrary(const char* soname)
    : m_soname(soname)
    // Never unloaded (see the class).
    , m_handle(dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
{
    if (m_handle == nullptr)
        Fail("cannot open it");
}

void* CSharedLibrary::Function(const char* name) const
{
    dlerror();
    void* function = dlsym(m_handle, name);
    if (function == nullptr)
        Fail(name);
    return function;
}

void CSharedLibrary::Fail(const char* what) const
{
    const char* reason = dlerror();
    std::fprintf(stderr, "quor: error while loading shared library %s (%s): %s\n", m_soname, what,
                 reason ? reason : "not found");
    std::fflush(stderr);
    std::_Exit(127);
}
