// The library's own run-time type identity: every class that takes part has a static CreateType
// function, and the address of that function is the class's type id.
#pragma once

using TypeId = void* (*)();
