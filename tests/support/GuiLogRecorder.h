#pragma once

#include <MyGUI.h>

#include <string>
#include <vector>

namespace testsupport {

// Collects MyGUI's warnings and errors (unknown skins, properties, layers, missing files).
class GuiLogRecorder : public MyGUI::ILogListener {
public:
    void log(const std::string& section, MyGUI::LogLevel level, const struct tm*, const std::string& message,
             const char*, int) override;
    std::vector<std::string> problems;
};

} // namespace testsupport
