// Everything the host can create or command in the plug-in, announced to the framework in one
// go by the module object's constructor: four document factories, nine shell interfaces, two
// view factories, three controller factories and the slot 12152.
#pragma once

class FwDocFactory;
class FwViewFactory;

void RegisterDqaWithFramework();
FwViewFactory& GetDqaDesignViewFactory();
FwViewFactory& GetDqaBrowseViewFactory();
