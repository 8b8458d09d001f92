#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "xml/tag_names.h"

namespace {

// The names the host reads, letter for letter (three of them begin with a capital).
TEST(TagNames, SpelledExactlyAsTheHostExpects) {
    struct Row {
        const char* constant;
        const char* text;
    };
    const Row rows[] = {
        {TagNames::blocked, "blocked"},
        {TagNames::bool_, "bool"},
        {TagNames::canceled, "canceled"},
        {TagNames::cancelTest, "cancelTest"},
        {TagNames::caption, "caption"},
        {TagNames::catalog, "catalog"},
        {TagNames::category, "category"},
        {TagNames::catResult, "catResult"},
        {TagNames::child, "child"},
        {TagNames::class_, "class"},
        {TagNames::complete, "complete"},
        {TagNames::component, "component"},
        {TagNames::currentState, "currentState"},
        {TagNames::currentTry, "currentTry"},
        {TagNames::defaultValue, "defaultValue"},
        {TagNames::description, "description"},
        {TagNames::destructive, "destructive"},
        {TagNames::device, "device"},
        {TagNames::deviceAction, "deviceAction"},
        {TagNames::diagnosable, "diagnosable"},
        {TagNames::Diagnosis, "Diagnosis"},
        {TagNames::diagOutput, "diagOutput"},
        {TagNames::diagPrompt, "diagPrompt"},
        {TagNames::diagUpdate, "diagUpdate"},
        {TagNames::disableUITime, "disableUITime"},
        {TagNames::error, "error"},
        {TagNames::errorCode, "errorCode"},
        {TagNames::failed, "failed"},
        {TagNames::fieldtest, "fieldtest"},
        {TagNames::filename, "filename"},
        {TagNames::formattedTextFile, "formattedTextFile"},
        {TagNames::height, "height"},
        {TagNames::hexData, "hexData"},
        {TagNames::hotkey, "hotkey"},
        {TagNames::id, "id"},
        {TagNames::idResult, "idResult"},
        {TagNames::image, "image"},
        {TagNames::info, "info"},
        {TagNames::int_, "int"},
        {TagNames::interactive, "interactive"},
        {TagNames::interface, "interface"},
        {TagNames::key, "key"},
        {TagNames::localOnly, "localOnly"},
        {TagNames::logical, "logical"},
        {TagNames::loop, "loop"},
        {TagNames::max, "max"},
        {TagNames::min, "min"},
        {TagNames::name, "name"},
        {TagNames::OperationCaption, "OperationCaption"},
        {TagNames::option, "option"},
        {TagNames::output, "output"},
        {TagNames::parameter, "parameter"},
        {TagNames::parent, "parent"},
        {TagNames::passed, "passed"},
        {TagNames::percentComplete, "percentComplete"},
        {TagNames::property, "property"},
        {TagNames::quick, "quick"},
        {TagNames::recordNum, "recordNum"},
        {TagNames::repairAction, "repairAction"},
        {TagNames::requiresEquipment, "requiresEquipment"},
        {TagNames::requiresMedia, "requiresMedia"},
        {TagNames::requiresWindow, "requiresWindow"},
        {TagNames::retries, "retries"},
        {TagNames::role, "role"},
        {TagNames::romTest, "romTest"},
        {TagNames::runMeNow, "runMeNow"},
        {TagNames::running, "running"},
        {TagNames::runTest, "runTest"},
        {TagNames::Seed, "Seed"},
        {TagNames::setCallback, "setCallback"},
        {TagNames::sibling, "sibling"},
        {TagNames::singleThread, "singleThread"},
        {TagNames::status, "status"},
        {TagNames::subDevice, "subDevice"},
        {TagNames::superLedTest, "superLedTest"},
        {TagNames::techDetail, "techDetail"},
        {TagNames::test, "test"},
        {TagNames::testResult, "testResult"},
        {TagNames::testTime, "testTime"},
        {TagNames::titleCaption, "titleCaption"},
        {TagNames::type, "type"},
        {TagNames::unavailable, "unavailable"},
        {TagNames::value, "value"},
        {TagNames::waitingForPrompt, "waitingForPrompt"},
        {TagNames::warning, "warning"},
        {TagNames::width, "width"},
    };
    std::set<std::string> distinct;
    for (const Row& row : rows) {
        EXPECT_STREQ(row.constant, row.text);
        distinct.insert(row.constant);
    }
    EXPECT_EQ(distinct.size(), std::size(rows));
    EXPECT_STREQ(TagNames::OperationCaption, "OperationCaption");
    EXPECT_STREQ(TagNames::Diagnosis, "Diagnosis");
    EXPECT_STREQ(TagNames::Seed, "Seed");
}

}  // namespace
