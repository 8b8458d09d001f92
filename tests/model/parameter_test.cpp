/*
 * Checks how a parameter describes itself in XML and how a parameter list passes command
 * attributes on to its parameters. The list holds plain pointers to parameters owned by the test,
 * so copies of a list refer to the same objects. Where whole texts are compared, attribute order
 * and line ends are fixed too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/parameter.h"
#include "model/parameter_list.h"
#include "model_fixtures.h"
#include "xml/xml_object.h"

namespace {

TEST(ParameterTest, ElementCarriesTextsTypeAndDefault) {
    FixtureParameter parameter("count", "Count", "How many");
    EXPECT_EQ(parameter.toXml().toText(),
              "<parameter name=\"count\" caption=\"Count\" description=\"How many\" type=\"int\" "
              "defaultValue=\"7\"/>\n");
    parameter.define("quiet", "Quiet", "No sound");
    EXPECT_EQ(parameter.getName(), "quiet");
    EXPECT_EQ(parameter.getCaption(), "Quiet");
    EXPECT_EQ(parameter.getDescription(), "No sound");
    parameter.setCaption("Silent");
    EXPECT_EQ(parameter.toXml().getAttribute("caption", ""), "Silent");
}

TEST(ParameterListTest, CommandAttributesReachTheirParameters) {
    FixtureParameter count("count", "Count", "How many");
    FixtureParameter quiet("quiet", "Quiet", "No sound");
    ParameterList list;
    list.add(&count);
    list.add(&quiet);
    list.setFromCommand(XmlObject("<runTest COUNT=\"3\" other=\"x\"/>"));
    EXPECT_EQ(count.received, "3");
    // The command has no quiet attribute, yet the parameter was set, to an empty text, as it would
    // otherwise still read unset. COUNT reached count, so attribute names match without regard to
    // case.
    EXPECT_EQ(quiet.received, "");
}

TEST(ParameterListTest, ElementIsNamelessAndContributesOnlyItsChildren) {
    FixtureParameter count("count", "Count", "How many");
    ParameterList list;
    XmlObject parent;
    parent.name = "test";
    parent.addChild(list.toXml());
    // An empty list adds no text, but its nameless element still counts as a child, so the parent
    // gets a start and an end tag.
    EXPECT_EQ(parent.toText(), "<test>\n</test>\n");

    list.add(&count);
    const XmlObject element = list.toXml();
    EXPECT_EQ(element.name, "");
    ASSERT_EQ(element.children.size(), 1u);
    XmlObject withParameter;
    withParameter.name = "test";
    withParameter.addChild(element);
    const std::string text = withParameter.toText();
    EXPECT_EQ(text.find("<>"), std::string::npos) << text;
    EXPECT_EQ(text.find("</>"), std::string::npos) << text;
    const XmlObject reread(text);
    ASSERT_EQ(reread.children.size(), 1u);
    EXPECT_EQ(XmlObject(reread.children[0]).toText(), count.toXml().toText());
}

TEST(ParameterListTest, CopiesShareTheParametersAndNeverDestroyThem) {
    auto count = std::make_unique<FixtureParameter>("count", "Count", "How many");
    ParameterList list;
    list.add(count.get());
    {
        ParameterList copy(list);
        EXPECT_EQ(copy.parameters, list.parameters);
        std::unique_ptr<Persistent> clone(copy.clone());
        ParameterList assigned;
        assigned.assign(*clone);
        EXPECT_EQ(assigned.parameters, list.parameters);
    }
    // Run after the copies are gone: had one of them destroyed the parameter, this would write to
    // freed memory.
    list.setFromCommand(XmlObject("<runTest count=\"5\"/>"));
    EXPECT_EQ(count->received, "5");
    EXPECT_EQ(list.streamableName(), "ParameterList");
}

}  // namespace
