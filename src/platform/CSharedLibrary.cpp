#include "platform/CSharedLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

void CSharedLibrary::SCloser::operator()(void* handle) const
{
    dlclose(handle);
}

CSharedLibrary::CSharedLibrary(const char* soname)
    : m_soname(soname)
    // Never unloaded: the library keeps its own state in its globals and may
    // have left handlers behind (at exit, thread keys) that must stay mapped.
    , m_handle(dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
{
    if (!m_handle)
        Fail("cannot open it");
}

void* CSharedLibrary::Function(const char* name) const
{
    dlerror();
    void* function = dlsym(m_handle.get(), name);
    if (function == nullptr)
        Fail(name);
    return function;
}

void CSharedLibrary::Fail(const char* what) const
{
    const char* reason = dlerror();
    std::fprintf(stderr, "quor: error while loading shared library %s (%s): %s\n", m_soname.c_str(), what,
                 reason ? reason : "not found");
    std::fflush(stderr);
    std::_Exit(127);
}
