// Sanitizer builds: the software graphics driver that the display's GL loader
// opens keeps a buffer for the life of the process and is unloaded before
// the leak check runs, which then reports that buffer from a module it can
// no longer name, so no suppression can match it. Included by exactly one
// file of each program: graphics drivers stay mapped until the process ends,
// the report names them and a "leak:/dri/" suppression applies.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <cstring>
#include <dlfcn.h>
#include <link.h>

extern "C" int dlclose(void *Handle)
{
    using TDlclose = int (*)(void *);
    static const TDlclose real = reinterpret_cast<TDlclose>(dlsym(RTLD_NEXT, "dlclose"));
    struct link_map *map = nullptr;
    if (Handle && dlinfo(Handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name &&
        std::strstr(map->l_name, "/dri/"))
        return 0;
    return real ? real(Handle) : 0;
}
#endif
