/*
 * Ties class names to the functions that build their objects, so that a saved state can be
 * restored by name.
 */
#include "frame/class_registrations.h"

#include "component/search_device.h"
#include "model/interface.h"
#include "model/parameter_list.h"
#include "mouse/mouse_device.h"
#include "mouse/mouse_test_component.h"
#include "mouse/pointer_check.h"
#include "persist/class_registry.h"
#include "xml/xml_object.h"

void registerLibraryClasses() {
    // The texts must agree with what streamableName returns, as "SearchDevice" does. This one is
    // also the root name that restoreComponent passes to readStateFile.
    registerClass("MouseTestComponent", &buildPersistent<MouseTestComponent>);
    registerClass("MouseDevice", &buildPersistent<MouseDevice>);
    registerClass("PointerTest", &buildPersistent<PointerTest>);
    registerClass("SearchDevice", &buildPersistent<SearchDevice>);
    registerClass("Interface", &buildPersistent<Interface>);
    registerClass("ParameterList", &buildPersistent<ParameterList>);
    registerClass("XmlAttribute", &buildPersistent<XmlAttribute>);
    registerClass("XmlObject", &buildPersistent<XmlObject>);
}
