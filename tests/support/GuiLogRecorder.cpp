/*
 * Keeps messages of Warning level or above as single strings of section, level and text; lower
 * levels are dropped.
 */
#include "GuiLogRecorder.h"

namespace testsupport {

void GuiLogRecorder::log(const std::string& section, MyGUI::LogLevel level, const struct tm*,
                         const std::string& message, const char*, int)
{
    if (level.getValue() >= MyGUI::LogLevel::Warning)
        problems.push_back(section + " " + level.print() + ": " + message);
}

} // namespace testsupport
