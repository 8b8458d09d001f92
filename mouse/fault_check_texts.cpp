/*
 * Builds the short figures and texts that the fault check stages report, translating the formats
 * before the numbers go in.
 */
#include "mouse/fault_check_texts.h"

#include <utility>

#include "text/format_text.h"

std::string figureText(int64_t value) {
    return value < 0 ? std::string() : std::to_string(value);
}

std::string millisecondsList(const std::vector<uint32_t>& values) {
    const std::string one = translatedFormat("%d ms", FormatArgument::decimalNumber);
    const std::string pair = translatedFormat("%s and %s", FormatArgument::text, 2);
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string item = formatText(one.c_str(), static_cast<int>(values[i]));
        if (i == 0) {
            text = item;
        } else if (i + 1 < values.size()) {
            // Middle items are joined by commas and the last one by the translated pair. For 4, 5
            // and 6 the text grows from "4 ms" to "4 ms, 5 ms" to "4 ms, 5 ms and 6 ms"; an empty
            // list gives an empty text.
            text += ", " + item;
        } else {
            text = formatText(pair.c_str(), text.c_str(), item.c_str());
        }
    }
    return text;
}

PointerPaneStatus countStatus(int count, int asked) {
    const std::string format = translatedFormat("%d of %d", FormatArgument::decimalNumber, 2);
    return {formatText(format.c_str(), count, asked), count >= asked};
}

void failCheck(FaultCheck& check, const char* caption, std::string detail) {
    check.passed = false;
    check.failureCaption = caption;
    check.failureDetail = std::move(detail);
}
