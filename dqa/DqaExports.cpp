// The plug-in's two exports, found by name by the host.
#include "dqa/DqaObject.h"

#include <new>

extern "C"
{
    __attribute__((visibility("default"))) DqaObject* _CREATEDQAOBJECT()
    {
        return new (std::nothrow) DqaObject;
    }

    __attribute__((visibility("default"))) void _DeleteDqaObject(DqaObject* object)
    {
        delete object;
    }
}
