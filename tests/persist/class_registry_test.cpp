#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "persist/class_registry.h"
#include "persist/ptstream.h"
#include "persist/stream_proxy.h"
#include "test_classes.h"
#include "xml/xml_object.h"

namespace {

Persistent* buildFirst() {
    return new Value("first", 1);
}
Persistent* buildSecond() {
    return new Value("second", 2);
}

TEST(ClassRegistry, LooksNamesUpExactly) {
    registerTestClasses();
    struct Case {
        const char* name;
        const char* builtClass;  // null: no builder
    };
    const Case cases[] = {
        {"PersistValue", "PersistValue"},
        {"XmlObject", "XmlObject"},
        {"XmlAttribute", "XmlAttribute"},
        {"persistvalue", nullptr},
        {"PERSISTVALUE", nullptr},
        {"PersistValue ", nullptr},
        {"", nullptr},
        {"StreamProxy", nullptr},
        {"Persistent", nullptr},
    };
    for (const Case& c : cases) {
        const Builder builder = findBuilder(c.name);
        if (c.builtClass == nullptr) {
            EXPECT_EQ(builder, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(builder, nullptr) << c.name;
        std::unique_ptr<Persistent> built(builder());
        EXPECT_EQ(built->streamableName(), c.builtClass);
    }
}

TEST(ClassRegistry, BuildersMakeEmptyObjects) {
    registerTestClasses();
    std::unique_ptr<Persistent> element(findBuilder("XmlObject")());
    auto* xml = dynamic_cast<XmlObject*>(element.get());
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->name.empty());
    EXPECT_TRUE(xml->children.empty());
    EXPECT_EQ(xml->parent, nullptr);
    std::unique_ptr<Persistent> attribute(findBuilder("XmlAttribute")());
    auto* pair = dynamic_cast<XmlAttribute*>(attribute.get());
    ASSERT_NE(pair, nullptr);
    EXPECT_TRUE(pair->name.empty());
    EXPECT_TRUE(pair->value.empty());
}

TEST(ClassRegistry, FirstRegistrationWins) {
    registerClass("PersistFirstWins", &buildFirst);
    registerClass("PersistFirstWins", &buildSecond);
    registerClass("PersistNullBuilder", nullptr);
    EXPECT_EQ(findBuilder("PersistFirstWins"), &buildFirst);
    EXPECT_EQ(findBuilder("PersistNullBuilder"), nullptr);
}

TEST(ClassRegistry, AssignAcrossClassesAndToItselfChangesNothing) {
    XmlObject element("<a x=\"1\"><b/></a>");
    XmlAttribute attribute("name", "value");
    element.assign(attribute);
    attribute.assign(element);
    element.assign(element);
    attribute.assign(attribute);
    EXPECT_EQ(element.toText(), XmlObject("<a x=\"1\"><b/></a>").toText());
    EXPECT_EQ(attribute.name, "name");
    EXPECT_EQ(attribute.value, "value");

    XmlAttribute other("other", "2");
    attribute.assign(other);
    EXPECT_EQ(attribute.name, "other");
    EXPECT_EQ(attribute.value, "2");
}

TEST(StreamProxyClass, CopiesOnlyItsOwnerAndStreamsNothing) {
    Value owner;
    StreamProxy proxy(&owner);
    StreamProxy copy;
    EXPECT_EQ(copy.assign(proxy), &copy);
    EXPECT_EQ(copy.proxyOwner, &owner);
    EXPECT_EQ(copy.assign(owner), nullptr);
    EXPECT_EQ(copy.proxyOwner, &owner);
    EXPECT_EQ(copy.assign(copy), &copy);
    EXPECT_EQ(copy.proxyOwner, &owner);

    std::unique_ptr<Persistent> clone(proxy.clone());
    auto* cloned = dynamic_cast<StreamProxy*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->proxyOwner, nullptr);
    EXPECT_EQ(proxy.streamableName(), "StreamProxy");

    std::ostringstream out;
    {
        optstream stream(out);
        stream.writeObject(proxy);
    }
    EXPECT_EQ(out.str(), wire::u8(2) + wire::u32(0) + wire::u32(0));
}

}  // namespace
